#pragma once

#include <QTemporaryDir>

namespace Orvanta::Testing {

/// @brief Gives the test process folders of its own for settings, data and cache, so that
/// tests running at the same time under one home never see each other's preferences, sites,
/// queue, known hosts or editing copies. HOME stays, for tests of ~/.ssh and of the secret
/// store. Made before the application object, since settings remember their folder on first
/// use; child processes inherit the folders through the environment.
class PrivateUserFolders final
{
public:
    PrivateUserFolders();
    Q_DISABLE_COPY_MOVE(PrivateUserFolders)

private:
    QTemporaryDir m_root;
};

/// Runs every test, then ends the connections tests left open as the application does at
/// quit. The process's exit code: non-zero when a test failed or the shutdown hung.
int runAllTests(int &argc, char **argv);

} // namespace Orvanta::Testing
