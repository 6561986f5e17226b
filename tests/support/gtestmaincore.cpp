#include <cstdio>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "remote/remoteclient.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the application does at quit: a connection a test left opening or working ends
    // now, before the process takes down what its thread still uses (OpenSSL's state).
    Orvanta::RemoteClient::shutDown();
    if (!Orvanta::RemoteClient::waitForShutDown(10000)) {
        std::fputs("An engine's operation did not end within 10 s of the shutdown\n", stderr);
        return 1;
    }
    return result;
}
