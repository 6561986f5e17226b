#include "gtestmain.h"

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "remote/remoteclient.h"

namespace Orvanta::Testing {

PrivateUserFolders::PrivateUserFolders()
{
    if (!m_root.isValid()) {
        std::fprintf(stderr, "Could not make the test's own folders: %s\n",
            qPrintable(m_root.errorString()));
        std::exit(1);
    }
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = m_root.filePath(QString::fromLatin1(variable).toLower());
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "Could not make the test's folder %s\n", qPrintable(folder));
            std::exit(1);
        }
        qputenv(variable, QFile::encodeName(folder));
    }
}

int runAllTests(int &argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the application does at quit: a connection a test left opening or working ends
    // now, before the process takes down what its thread still uses (OpenSSL's state).
    RemoteClient::shutDown();
    if (!RemoteClient::waitForShutDown(10000)) {
        std::fputs("An engine's operation did not end within 10 s of the shutdown\n", stderr);
        return 1;
    }
    return result;
}

} // namespace Orvanta::Testing
