#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "ui/shell/singleinstance.h"

using namespace Orvanta;

namespace {

TEST(SingleInstanceTest, ALaterStartAsksTheRunningOneForAWindow)
{
    QTemporaryDir runtime;
    QTemporaryDir data;
    QTemporaryDir otherData;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());

    SingleInstance running;
    SingleInstance later;
    EXPECT_FALSE(later.forwardToRunningInstance());
    ASSERT_TRUE(running.listen());
    QSignalSpy requested(&running, &SingleInstance::newWindowRequested);
    EXPECT_TRUE(later.forwardToRunningInstance());
    ASSERT_TRUE(requested.wait(20000));
    EXPECT_EQ(requested.count(), 1);

    // An address goes over as it was given, for the running one to read and open.
    QSignalSpy opened(&running, &SingleInstance::openAddressRequested);
    const QString address = QStringLiteral("ftp://me:p%C3%A4ss@[::1]:2121/pub/my%20dir");
    EXPECT_TRUE(later.forwardToRunningInstance(address));
    ASSERT_TRUE(opened.wait(20000));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), address);
    EXPECT_EQ(requested.count(), 1);

    // Another data directory is another site file, so another instance.
    const QString name = SingleInstance::serverName();
    qputenv("XDG_DATA_HOME", otherData.path().toUtf8());
    EXPECT_NE(SingleInstance::serverName(), name);
    EXPECT_FALSE(later.forwardToRunningInstance());
}

} // namespace
