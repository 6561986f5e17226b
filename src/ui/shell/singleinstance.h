#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace Orvanta {

/// @brief Keeps one running Orvanta per site file: the first process listens on a local
/// socket in the user's runtime directory, a later start asks it for a new window (or to
/// open an address) and ends.
/// The socket name is derived from the data directory, so a run with another data
/// directory (the demo) is a separate instance.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);

    /// The socket path for the current data directory.
    static QString serverName();

    /// Asks a running instance for a new window, or with @p address to open that address in
    /// a new window; true when one answered.
    bool forwardToRunningInstance(const QString &address = {});

    /// Starts listening for later starts; false when the socket cannot be created.
    bool listen();

Q_SIGNALS:
    void newWindowRequested();
    /// A later start was given an address; it is the later start's text, not yet checked.
    void openAddressRequested(const QString &address);

private:
    void handleNewConnection();

    QLocalServer *m_server = nullptr;
};

} // namespace Orvanta
