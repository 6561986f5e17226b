/*
 * Checks how a session treats servers whose certificate or lack of TLS gives it reason to refuse.
 * A refused certificate is kept with the error so that it can be offered for trust, and a site
 * carrying that certificate's fingerprint then connects. A different fingerprint is reported as a
 * change, and a server without TLS is refused outright. The fixture's server presents a
 * self-signed certificate; the last test starts a plain server of its own.
 */
#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include "session/sessionmanager.h"
#include "sessiontestsupport.h"
#include "support/testcertificates.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// A server whose certificate no authority vouches for, as a home server's usually is.
class SessionManagerTlsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        writeServerFile(m_server, QStringLiteral("readme.txt"), "hello");
    }

    // A fresh copy per call, without a pinned certificate; tests add a pin where they need one.
    Site tlsSite() const
    {
        Site site = siteFor(m_server, QStringLiteral("TLS"));
        site.security = ConnectionSecurity::requireTLS;
        return site;
    }

    // Must stay above m_server, whose initialiser reads the certificate and key paths from it.
    // Members are initialised in the order they are declared.
    const TestCertificates::Identity m_identity = TestCertificates::instance().selfSigned();
    FtpServerProcess m_server {FtpServerProcess::Kind::vsftpd, QStringLiteral("127.0.0.1"),
        FtpServerProcess::Tls {m_identity.certificateFile, m_identity.keyFile}};
    TransferManager m_transfers;
    SessionManager m_session {m_transfers};
};

TEST_F(SessionManagerTlsTest, ARefusedCertificateIsOfferedForTrustAndAPinnedOneConnects)
{
    // Taken from the test certificate itself, so what the session reports is compared with an
    // independent value.
    const CertificateFingerprint served = TestCertificates::fingerprint(m_identity);
    const Site site = tlsSite();
    QCoro::waitFor(m_session.connect(site, m_server.password()));
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_TRUE(m_session.errorText().endsWith(
        QStringLiteral("): TLS failed: the certificate is self-signed. SHA-256 ") + served.text()))
        << m_session.errorText().toStdString();
    ASSERT_TRUE(m_session.untrustedServer().has_value());
    ASSERT_NE(m_session.untrustedServer()->certificate(), nullptr);
    EXPECT_EQ(m_session.untrustedServer()->site, site);
    EXPECT_EQ(m_session.untrustedServer()->certificate()->fingerprint, served);
    // False because the site had no pin: the certificate is unknown, not changed.
    EXPECT_FALSE(m_session.untrustedServer()->certificate()->changedSincePinned);
    EXPECT_FALSE(m_session.connectionIdentity().has_value());

    m_session.clearError();
    // The offer lives and dies with the error. Code that wants to pin the certificate has to copy
    // it before clearing.
    EXPECT_FALSE(m_session.untrustedServer().has_value());

    // The same site plus the fingerprint. The server and its certificate are unchanged, so the pin
    // alone turns the refusal into a connection.
    Site pinned = site;
    pinned.pinnedCertificate = served;
    QCoro::waitFor(m_session.connect(pinned, m_server.password()));
    ASSERT_TRUE(m_session.isConnected()) << m_session.errorText().toStdString();
    EXPECT_FALSE(m_session.untrustedServer().has_value());
    ASSERT_TRUE(m_session.connectionIdentity().has_value());
    // The identity is a variant, and get_if gives null if it holds something other than a
    // certificate.
    const auto *certificate = std::get_if<CertificateInfo>(&*m_session.connectionIdentity());
    ASSERT_NE(certificate, nullptr);
    EXPECT_EQ(certificate->fingerprint, served);
    ASSERT_EQ(m_session.entries().size(), 1);
    EXPECT_EQ(m_session.entries().first().name, QStringLiteral("readme.txt"));

    // The lock goes with the connection.
    m_session.disconnect();
    // disconnect() takes effect on a later turn, so this keeps processing events until the state
    // has changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_session.isConnected(); }));
    EXPECT_FALSE(m_session.connectionIdentity().has_value());
}

TEST_F(SessionManagerTlsTest, AChangedCertificateIsRefusedAsChanged)
{
    Site pinned = tlsSite();
    // The fingerprint of another test certificate, so it cannot match the self-signed one the
    // server presents.
    pinned.pinnedCertificate
        = TestCertificates::fingerprint(TestCertificates::instance().trusted());
    QCoro::waitFor(m_session.connect(pinned, m_server.password()));
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_TRUE(m_session.errorText().contains(
        QStringLiteral("TLS failed: the certificate has changed since it was trusted. SHA-256 ")))
        << m_session.errorText().toStdString();
    ASSERT_TRUE(m_session.untrustedServer().has_value());
    ASSERT_NE(m_session.untrustedServer()->certificate(), nullptr);
    EXPECT_TRUE(m_session.untrustedServer()->certificate()->changedSincePinned);
}

// A new site asks for TLS; a server that cannot speak it is refused, never used in plain.
TEST(SessionManagerTlsDefault, ANewSiteNeverFallsBackToPlainFtp)
{
    FtpServerProcess plainServer(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(plainServer.isRunning()) << plainServer.startError().toStdString();
    TransferManager transfers;
    SessionManager session(transfers);
    // The security setting is left untouched, since its default is what is being tested. Only what
    // is needed to reach and log in to the server is filled in.
    Site site;
    site.host = plainServer.host();
    site.port = plainServer.port();
    site.username = plainServer.user();
    QCoro::waitFor(session.connect(site, plainServer.password()));
    EXPECT_FALSE(session.isConnected());
    EXPECT_TRUE(
        session.errorText().contains(QStringLiteral(": TLS failed: the server refused AUTH TLS: ")))
        << session.errorText().toStdString();
    // The server refused TLS before it presented a certificate, so there is nothing to offer for
    // trust.
    EXPECT_FALSE(session.untrustedServer().has_value());
}

} // namespace
