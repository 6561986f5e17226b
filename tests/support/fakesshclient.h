#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <QList>
#include <QString>

#include "remote/connectionconfiguration.h"
#include "remote/credentialprompter.h"
#include "remote/hostkeyinfo.h"
#include "remote/remoteclient.h"
#include "remote/remoteentry.h"

namespace Orvanta::Private {
class IoQueue;
}

namespace Orvanta::Testing {

/// @brief What a FakeSshClient's server is and has seen, shared by the clients made for it
/// and readable from the test's thread.
class FakeSshServer final
{
public:
    /// The key the server offers.
    HostKeyInfo offeredKey;
    /// A key a known-hosts file holds for the host: the offered one is then "changed".
    std::optional<HostKeyInfo> knownKey;
    /// When set, the key file whose passphrase authentication asks for, and its answer.
    QString encryptedKeyFile;
    QString passphrase;
    /// When set, the keyboard-interactive round authentication asks for.
    std::optional<KeyboardInteractiveRequest> keyboardInteractive;
    QList<QString> keyboardAnswers;
    QList<RemoteEntry> entries;
    /// The login's home, where a session starts.
    QString home = QStringLiteral("/home/pi");

    /// The configurations connects were asked with, in order.
    QList<ConnectionConfiguration> connects() const;
    /// The fingerprints written to the own known-hosts file, in order.
    QList<QString> rememberedKeys() const;
    /// Whether the offered key is trusted, as the engine decides it: held by the own file
    /// or remembered there.
    bool knowsOfferedKey() const;

    void recordConnect(const ConnectionConfiguration &configuration);
    void remember(const QString &fingerprint);

private:
    mutable std::mutex m_mutex;
    QList<ConnectionConfiguration> m_connects;
    QList<QString> m_remembered;
};

/// @brief A RemoteClient without a network, for the SFTP paths of the models and the
/// window: it checks host keys by the engine's contract (unknown, changed, trusted by
/// fingerprint and remembered), asks its configuration's prompter what the server's
/// authentication wants, and then serves one folder of entries. Operations run on an engine
/// I/O queue as a real client's do. Transfers are not served: they fail saying so.
class FakeSshClient final : public RemoteClient, public std::enable_shared_from_this<FakeSshClient>
{
public:
    static std::shared_ptr<FakeSshClient> create(
        std::shared_ptr<FakeSshServer> server, ConnectionConfiguration configuration);
    ~FakeSshClient() override;

    const Configuration &configuration() const noexcept override { return m_configuration; }
    std::shared_ptr<RemoteClient> sibling() const override;
    QFuture<void> connect(std::function<void()> onGreeting = {},
        std::shared_ptr<TransferCancellation> cancellation = {}) override;
    QFuture<std::optional<ServerIdentity>> serverIdentity() override;
    QFuture<void> disconnect() override;
    QFuture<QList<RemoteEntry>> list(bool includeHidden = false) override;
    QFuture<void> listInBatches(EntriesCallback onEntries) override;
    QFuture<RemoteTree> walkTree(const QString &root, TreeLimits limits = {},
        FolderCallback onFolder = {}, WalkPurpose purpose = WalkPurpose::reading) override;
    QFuture<QList<RemoteEntry>> listFolder(
        const QString &path, WalkPurpose purpose = WalkPurpose::reading) override;
    QFuture<QString> startFolder() override;
    QFuture<void> changeDirectory(const QString &path) override;
    QFuture<void> makeDirectory(const QString &path) override;
    QFuture<void> remove(const QString &path, bool isDirectory) override;
    QFuture<void> rename(const QString &from, const QString &to) override;
    QFuture<void> setPermissions(const QString &path, int mode) override;
    QFuture<QDateTime> modificationTime(const QString &path) override;
    QFuture<void> setModificationTime(const QString &path, const QDateTime &time) override;
    QFuture<void> upload(const QString &localPath, const QString &remotePath,
        ProgressCallback onProgress, TransferOptions options = {}) override;
    QFuture<void> download(const QString &remotePath, const QString &localPath,
        ProgressCallback onProgress, TransferOptions options = {}) override;
    QFuture<bool> supportsResume() override;
    /// Offers no way to hash a file.
    QFuture<std::optional<QString>> contentHashMethod() override;
    QFuture<QByteArray> fileHash(const QString &path) override;
    QFuture<bool> isConnectionOpen() override;

private:
    FakeSshClient(std::shared_ptr<FakeSshServer> server, ConnectionConfiguration configuration);
    /// I/O queue only.
    void ensureConnected();
    void authenticate();
    QFuture<void> succeedWhenConnected();

    const std::shared_ptr<FakeSshServer> m_server;
    const ConnectionConfiguration m_configuration;
    const std::shared_ptr<Private::IoQueue> m_queue;
    bool m_connected = false;
};

} // namespace Orvanta::Testing
