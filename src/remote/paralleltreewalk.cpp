#include "remote/paralleltreewalk.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <QFuture>

#include "remote/transfercancellation.h"
#include "remote/treewalk.h"

namespace Orvanta {

namespace {

/// What a connection's queue reports to the walking thread.
struct Report
{
    enum class Kind { listed, connected, refused };
    Kind kind = Kind::listed;
    int connection = 0;
    int folder = 0;
    QList<RemoteEntry> entries;
    std::exception_ptr error;
};

class Reports
{
public:
    void post(Report report)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_reports.push_back(std::move(report));
        }
        m_arrived.notify_one();
    }
    Report take()
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [this] { return !m_reports.empty(); });
        Report report = std::move(m_reports.front());
        m_reports.pop_front();
        return report;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Report> m_reports;
};

struct Connection
{
    RemoteClient *client = nullptr;
    /// Held for a sibling opened by the walk.
    std::shared_ptr<RemoteClient> sibling;
    std::shared_ptr<TransferCancellation> cancellation;
    bool loggedIn = false;
    bool refused = false;
    bool busy = false;
};

} // namespace

RemoteTree walkTreeInParallel(RemoteClient &client, int connections, const QString &root,
    const TreeLimits &limits, const RemoteClient::FolderCallback &onFolder, WalkPurpose purpose)
{
    if (connections <= 1 || !root.startsWith(u'/')) {
        QFuture<RemoteTree> walking = client.walkTree(root, limits, onFolder, purpose);
        walking.waitForFinished();
        return walking.result();
    }
    const auto reports = std::make_shared<Reports>();
    TreeWalk walk(root, limits, onFolder);
    std::vector<Connection> open(1);
    open.front().client = &client;
    open.front().loggedIn = true;
    int outstanding = 0;
    bool firstListingIn = false;

    const auto list = [&](int index) {
        const TreeWalk::Listing listing = walk.takeFolderToList();
        open[index].busy = true;
        ++outstanding;
        open[index]
            .client->listFolder(listing.path, purpose)
            .then(QtFuture::Launch::Sync,
                [reports, index, folder = listing.id](QFuture<QList<RemoteEntry>> done) {
                    Report report;
                    report.connection = index;
                    report.folder = folder;
                    try {
                        report.entries = done.result();
                    } catch (...) {
                        report.error = std::current_exception();
                    }
                    reports->post(std::move(report));
                });
    };
    const auto openSibling = [&] {
        const int index = int(open.size());
        Connection sibling;
        sibling.sibling = client.sibling();
        sibling.client = sibling.sibling.get();
        sibling.cancellation = std::make_shared<TransferCancellation>();
        open.push_back(sibling);
        ++outstanding;
        sibling.client->connect({}, sibling.cancellation)
            .then(QtFuture::Launch::Sync, [reports, index](QFuture<void> done) {
                Report report;
                report.kind = Report::Kind::connected;
                report.connection = index;
                try {
                    done.waitForFinished();
                } catch (...) {
                    report.kind = Report::Kind::refused;
                }
                reports->post(std::move(report));
            });
    };
    const auto take = [&] {
        Report report = reports->take();
        --outstanding;
        Connection &connection = open[report.connection];
        switch (report.kind) {
        case Report::Kind::listed:
            connection.busy = false;
            if (report.error)
                walk.setFailed(report.folder, report.error);
            else
                walk.setListed(report.folder, report.entries);
            firstListingIn = true;
            break;
        case Report::Kind::connected:
            connection.loggedIn = true;
            break;
        case Report::Kind::refused:
            connection.refused = true;
            break;
        }
    };

    std::exception_ptr failure;
    try {
        while (!walk.isDone()) {
            int opening = 0;
            for (int index = 0; index < int(open.size()); ++index) {
                Connection &connection = open[index];
                if (!connection.loggedIn && !connection.refused)
                    ++opening;
                else if (connection.loggedIn && !connection.busy && walk.foldersToList() > 0)
                    list(index);
            }
            // More connections once the server has answered the first: as many as there are
            // folders no connection takes yet.
            if (firstListingIn) {
                const int wanted = walk.foldersToList() - opening;
                for (int more = 0; more < wanted && int(open.size()) < connections; ++more)
                    openSibling();
            }
            take();
            walk.takeInArrived();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing is left running on the connections: a login still under way is cut.
    for (const Connection &connection : open)
        if (connection.cancellation && !connection.loggedIn)
            connection.cancellation->cancel();
    while (outstanding > 0)
        take();
    for (const Connection &connection : open)
        if (connection.sibling)
            connection.sibling->disconnect();
    if (failure)
        std::rethrow_exception(failure);
    return walk.takeTree();
}

} // namespace Orvanta
