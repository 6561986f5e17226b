/*
 * Checks the texts that failures give the user and that an FTPError survives being handed between
 * threads. The first table ties each kind of error to its full description; failureText then has
 * to find the same sort of text in any stored exception, including one wrapped by Qt. The last two
 * tests copy and rethrow an error the way a QFuture does and look at what arrives. Two made-up
 * host keys serve both the description and the rethrow tests.
 */
#include <stdexcept>

#include <QUnhandledException>

#include <gtest/gtest.h>

#include "remote/failuretext.h"
#include "remote/ftperror.h"

using Orvanta::failureText;
using Orvanta::FTPError;
using Orvanta::HostKeyInfo;
using Orvanta::LocalReadError;

namespace {

// The last field, the path of the file that holds the key, is empty because this key comes from
// the server.
const HostKeyInfo offeredKey {QStringLiteral("files.example"), 2222, QStringLiteral("ssh-ed25519"),
    QStringLiteral("SHA256:Zm9vYmFyYmF6cXV4ZnJvYm5pY2tzcGFt"), {}};
// The host has the bracketed form that known_hosts uses for a port other than 22. The changed key
// description repeats it as it stands.
const HostKeyInfo knownKey {QStringLiteral("[files.example]:2222"), 2222,
    QStringLiteral("ecdsa-sha2-nistp256"), QStringLiteral("SHA256:b2xka2V5b2xka2V5b2xka2V5b2xk"),
    QStringLiteral("/home/ann/.ssh/known_hosts")};

TEST(FTPError, DescriptionIsPrefixAndPayload)
{
    // Errors with a message append it unaltered, even with a line break as in "530-No\n530
    // Really"; the others have a fixed text or build it from host keys.
    const struct
    {
        FTPError error;
        FTPError::Case errorCase;
        const char *description;
    } cases[] = {
        {FTPError::connectionFailed(QStringLiteral("Connection refused")),
            FTPError::Case::connectionFailed, "Connection failed: Connection refused"},
        {FTPError::authenticationFailed(QStringLiteral("530-No\n530 Really")),
            FTPError::Case::authenticationFailed, "Authentication failed: 530-No\n530 Really"},
        {FTPError::transferFailed(QStringLiteral("451 Aborted")), FTPError::Case::transferFailed,
            "Transfer failed: 451 Aborted"},
        {FTPError::serverError(QStringLiteral("550 Nope")), FTPError::Case::serverError,
            "Server error: 550 Nope"},
        {FTPError::invalidResponse(QStringLiteral("Reply too long")),
            FTPError::Case::invalidResponse, "Invalid server response: Reply too long"},
        {FTPError::localFileError(QStringLiteral("Is a directory")), FTPError::Case::localFileError,
            "Local file error: Is a directory"},
        {FTPError::notConnected(), FTPError::Case::notConnected, "Not connected to the server."},
        {FTPError::cancelled(), FTPError::Case::cancelled, "Cancelled"},
        {FTPError::connectionClosed(), FTPError::Case::connectionClosed,
            "Connection closed by the server."},
        {FTPError::permissionsRefused(), FTPError::Case::permissionsRefused,
            "The server does not allow changing permissions."},
        {FTPError::notOffered(QStringLiteral("setting a file's modification time (MFMT)")),
            FTPError::Case::notOffered,
            "Not offered by the server: setting a file's modification time (MFMT)"},
        {FTPError::invalidArgument(QStringLiteral("CWD path contains a line feed (LF)")),
            FTPError::Case::invalidArgument,
            "Invalid argument: CWD path contains a line feed (LF)"},
        {FTPError::unknownHostKey(offeredKey), FTPError::Case::unknownHostKey,
            "Host key not trusted: ssh-ed25519 SHA256:Zm9vYmFyYmF6cXV4ZnJvYm5pY2tzcGFt"},
        {FTPError::changedHostKey(offeredKey, knownKey), FTPError::Case::changedHostKey,
            "Host key changed: the server offers ssh-ed25519 "
            "SHA256:Zm9vYmFyYmF6cXV4ZnJvYm5pY2tzcGFt, but /home/ann/.ssh/known_hosts holds "
            "ecdsa-sha2-nistp256 SHA256:b2xka2V5b2xka2V5b2xka2V5b2xk for [files.example]:2222"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.errorCase(), c.errorCase);
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.description));
        // what() must hold the same text in UTF-8, so code that knows only std::exception reports
        // the same words.
        EXPECT_STREQ(c.error.what(), c.description);
    }
}

// Qt wraps an exception that does not derive from QException in QUnhandledException before passing
// it through a future. The wrapped rows expect the inner exception's text and not the wrapper's,
// and a local read error comes without any prefix.
TEST(FailureText, EveryKindOfFailureGivesItsText)
{
    // The accented letter shows that text outside ASCII comes through intact.
    const FTPError ftp = FTPError::serverError(QStringLiteral("550 caf\u00e9"));
    const struct
    {
        const char *name;
        std::exception_ptr failure;
        QString text;
    } cases[] = {
        {"ftp error", std::make_exception_ptr(ftp), QStringLiteral("Server error: 550 caf\u00e9")},
        {"local read error",
            std::make_exception_ptr(LocalReadError(QStringLiteral("Input/output error"))),
            QStringLiteral("Input/output error")},
        {"wrapped local read error",
            std::make_exception_ptr(QUnhandledException(
                std::make_exception_ptr(LocalReadError(QStringLiteral("Input/output error"))))),
            QStringLiteral("Input/output error")},
        {"wrapped std exception",
            std::make_exception_ptr(
                QUnhandledException(std::make_exception_ptr(std::runtime_error("na\xc3\xafve")))),
            QStringLiteral("na\u00efve")},
    };
    // In the last row the bytes c3 af must be read as UTF-8 to give one ï; read as Latin-1 they
    // would give two characters.
    for (const auto &c : cases)
        EXPECT_EQ(failureText(c.failure), c.text) << c.name;
}

TEST(FTPError, CrossesAFutureUnchanged)
{
    const FTPError original = FTPError::transferFailed(QStringLiteral("451 x"));
    // clone returns a new object that the caller owns, and only as a pointer to the base class.
    std::unique_ptr<QException> copy(original.clone());
    try {
        // raise has to throw the concrete type. If it threw a plain QException, the handler below
        // would not match and the case and message would be lost.
        copy->raise();
        FAIL() << "raise() returned";
    } catch (const FTPError &error) {
        EXPECT_EQ(error.errorCase(), FTPError::Case::transferFailed);
        EXPECT_EQ(error.message(), QStringLiteral("451 x"));
    }
}

// The same trip for errors that carry more than a message: a copy that dropped the keys would
// leave the receiver unable to show what the server offered and what was known.
TEST(FTPError, HostKeysCrossAFutureWithTheError)
{
    // An unknown key has only the offered side, a changed key has both, and a failure of another
    // kind has neither.
    const struct
    {
        const char *name;
        FTPError error;
        std::optional<HostKeyInfo> offered;
        std::optional<HostKeyInfo> known;
    } cases[] = {
        {"unknown", FTPError::unknownHostKey(offeredKey), offeredKey, std::nullopt},
        {"changed", FTPError::changedHostKey(offeredKey, knownKey), offeredKey, knownKey},
        {"other failure", FTPError::connectionFailed(QStringLiteral("x")), std::nullopt,
            std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so every error is copied and thrown separately.
        std::unique_ptr<QException> copy(c.error.clone());
        try {
            copy->raise();
            FAIL() << "raise() returned";
        } catch (const FTPError &error) {
            EXPECT_EQ(error.hostKey(), c.offered);
            EXPECT_EQ(error.knownHostKey(), c.known);
            // None of these errors concerns a certificate, so that field must stay empty.
            EXPECT_FALSE(error.certificate().has_value());
        }
    }
}

} // namespace
