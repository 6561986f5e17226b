#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

namespace Orvanta::Testing {

/// @brief A loopback FTP proxy in front of a real server that lets a test catch a transfer
/// while it runs. It relays control connections line by line (rewriting 227 replies so
/// that data connections come through it too) and relays data within a byte budget: once
/// the budget is spent every data connection is held, or cut, until the test says
/// otherwise. Waits are on events; nothing here depends on timing.
class ThrottlingProxy final
{
public:
    enum class WhenSpent { hold, cut };

    ThrottlingProxy(const QString &upstreamHost, quint16 upstreamPort);
    /// Stops accepting, cuts every connection and joins the threads.
    ~ThrottlingProxy();

    ThrottlingProxy(const ThrottlingProxy &) = delete;
    ThrottlingProxy &operator=(const ThrottlingProxy &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }

    /// From now on at most @p bytes more data bytes pass (both directions together);
    /// then every data connection is held, or cut (both sides closed at once). With
    /// @p onlyControl, the limit is only for the data of that control connection (counted
    /// from 0 in the order they came); the others' data passes freely.
    void limitData(qint64 bytes, WhenSpent whenSpent = WhenSpent::hold, int onlyControl = -1);
    /// Lifts the limit; held connections go on.
    void unlimit();
    /// Waits (20 seconds at most) until the budget is spent and a connection has stopped
    /// at it.
    bool waitUntilSpent();
    /// Every command line the clients sent, over all control connections, in order.
    QList<QByteArray> commands() const;
    int controlConnections() const;

private:
    void acceptControl();
    void relayControl(int clientFD, int control);
    /// Listens for one data connection and relays it to upstream:port; returns its port.
    quint16 openDataRelay(quint16 upstreamPort, int control);
    void relayData(int listenFD, quint16 upstreamPort, int control);
    /// How many bytes may pass now: waits while held; 0 when the connection must end.
    qint64 allowance(qint64 wanted, const int (&fds)[2], int control);
    void refund(qint64 bytes);
    /// Connects to the upstream port for the accepted @p clientFD and tracks both; -1, with
    /// the client's socket closed, when the upstream cannot be reached.
    int pairWithUpstream(int clientFD, quint16 upstreamPort);
    void track(int fd);
    void forget(int fd);

    QString m_upstreamHost;
    quint16 m_upstreamPort;
    int m_listenFD = -1;
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    bool m_limited = false;
    qint64 m_budget = 0;
    WhenSpent m_whenSpent = WhenSpent::hold;
    int m_onlyControl = -1;
    bool m_spent = false;
    QList<QByteArray> m_commands;
    int m_controlConnections = 0;
    std::set<int> m_open;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace Orvanta::Testing
