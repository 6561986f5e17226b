/*
 * Checks how the port is read from the replies to the two passive mode commands, and the size from
 * a size reply. Both passive tables use the same row type and go through expectOutcome(), which
 * takes the parser as an argument and checks either the port or the exact error. Sizes have a
 * plain table of their own, where an unreadable reply gives no value instead of an exception.
 */
#include <gtest/gtest.h>

#include "ftp/private/passivereply.h"
#include "ftp/private/sizereply.h"
#include "remote/ftperror.h"

using Orvanta::FTPError;
using namespace Orvanta::Private;

namespace {

// The two errors differ only in their message: addressError when the reply has no group of six
// values in brackets, portError when the group is there but its port cannot be used. Extended
// replies are expected to give portError alone.
enum class Outcome { port, addressError, portError };

// The port is compared only where the outcome is port; the 0 in the other rows is a filler.
struct PassiveCase
{
    const char *reply;
    Outcome outcome;
    int port;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PassiveCase. Failures then show the reply and not the raw bytes of the struct.
void PrintTo(const PassiveCase &c, std::ostream *os)
{
    *os << c.reply;
}

const QString addressMessage
    = QStringLiteral("Could not parse passive mode address from response: ");
const QString portMessage = QStringLiteral("Could not parse passive mode port from response: ");

// Either way out of the parser is checked against the row: a normal return must have been
// expected, and so must an exception. The message has to end with the complete reply.
void expectOutcome(PassiveAddress (*parse)(QStringView), const PassiveCase &c)
{
    const QString reply = QString::fromUtf8(c.reply);
    try {
        const PassiveAddress address = parse(reply);
        EXPECT_EQ(c.outcome, Outcome::port);
        EXPECT_EQ(address.port, c.port);
    } catch (const FTPError &error) {
        // Stops here when a port was expected, since there is no message to compare in that case.
        ASSERT_NE(c.outcome, Outcome::port) << error.what();
        EXPECT_EQ(error.errorCase(), FTPError::Case::invalidResponse);
        EXPECT_EQ(error.message(),
            (c.outcome == Outcome::addressError ? addressMessage : portMessage) + reply);
    }
}

class PassiveModeTest : public testing::TestWithParam<PassiveCase>
{
};

TEST_P(PassiveModeTest, ReadsPortOrRefuses)
{
    SCOPED_TRACE(GetParam().reply);
    expectOutcome(parsePassiveMode, GetParam());
}

// The port is the fifth value times 256 plus the sixth: 4,1 gives 1025. Signs are read, so +4,-1
// gives 1023, and only the result must lie in 0 to 65535: 256,0 gives 65536 and 0,-1 gives -1,
// both refused. 36028797018963968 is 2^55, and times 256 it is 2^63, one more than a signed 64-bit
// number holds, so it must be refused and not wrap round.
INSTANTIATE_TEST_SUITE_P(Replies, PassiveModeTest,
    testing::Values(
        PassiveCase {"227 Entering Passive Mode (192,168,1,20,4,1)", Outcome::port, 1025},
        PassiveCase {"227 (127,0,0,1,0,0)", Outcome::port, 0},
        PassiveCase {"227 (1,2,3,4,255,255)", Outcome::port, 65535},
        PassiveCase {"227 (1,2,3,4,+4,-1)", Outcome::port, 1023},
        PassiveCase {"227 (a,b,c,d,4,1) trailing", Outcome::port, 1025},
        PassiveCase {"227 Entering Passive Mode 1,2,3,4,5,6", Outcome::addressError, 0},
        PassiveCase {"227 (1,2,3,4,5,6", Outcome::addressError, 0},
        PassiveCase {"227 )1,2,3,4,5,6(", Outcome::addressError, 0},
        PassiveCase {"227 (1,2,3,4,5)", Outcome::addressError, 0},
        PassiveCase {"227 (1,2,3,4,5,6,7)", Outcome::addressError, 0},
        PassiveCase {"227 ()", Outcome::addressError, 0},
        PassiveCase {"227 (1, 2, 3, 4, 5, 6)", Outcome::portError, 0},
        PassiveCase {"227 (1,2,3,4,,6)", Outcome::portError, 0},
        PassiveCase {"227 (1,2,3,4,5,x)", Outcome::portError, 0},
        PassiveCase {"227 (1,2,3,4,256,0)", Outcome::portError, 0},
        PassiveCase {"227 (1,2,3,4,0,-1)", Outcome::portError, 0},
        PassiveCase {"227 (1,2,3,4,99999999999999999999,0)", Outcome::portError, 0},
        PassiveCase {"227 (1,2,3,4,36028797018963968,0)", Outcome::portError, 0}));

// The first four values are joined with dots and nothing is trimmed, so the spaces inside the
// brackets survive in the host.
TEST(PassiveMode, HostIsTheFourNumbersAsWritten)
{
    EXPECT_EQ(parsePassiveMode(u"227 (10, 0,0 ,1,4,1)").host, QStringLiteral("10. 0.0 .1"));
}

class ExtendedPassiveModeTest : public testing::TestWithParam<PassiveCase>
{
};

TEST_P(ExtendedPassiveModeTest, ReadsPortOrRefuses)
{
    SCOPED_TRACE(GetParam().reply);
    expectOutcome(parseExtendedPassiveMode, GetParam());
}

// Any one character may be the delimiter, as in !!!21!, but it must be the same throughout and the
// two fields before the port must be empty. Unlike the older reply, a sign is refused here, and so
// are spaces used as the delimiter.
INSTANTIATE_TEST_SUITE_P(Replies, ExtendedPassiveModeTest,
    testing::Values(
        PassiveCase {"229 Entering Extended Passive Mode (|||6446|)", Outcome::port, 6446},
        PassiveCase {"229 (!!!21!)", Outcome::port, 21},
        PassiveCase {"229 (|||65535|)", Outcome::port, 65535},
        PassiveCase {"229 Entering Extended Passive Mode |||6446|", Outcome::portError, 0},
        PassiveCase {"229 (||6446|)", Outcome::portError, 0},
        PassiveCase {"229 (|||6446!)", Outcome::portError, 0},
        PassiveCase {"229 (|||+6446|)", Outcome::portError, 0},
        PassiveCase {"229 (||||)", Outcome::portError, 0},
        PassiveCase {"229 (|||65536|)", Outcome::portError, 0},
        PassiveCase {"229 (|1|2|6446|)", Outcome::portError, 0},
        PassiveCase {"229 (   64 )", Outcome::portError, 0}));

// Words are parted by runs of spaces and anything after the second is ignored. A tab does not part
// words, so "213\t12" has no second one. Twenty nines do not fit into qint64 and give no size.
TEST(SizeReply, SecondWordIsTheSize)
{
    const struct
    {
        const char *reply;
        std::optional<qint64> size;
    } cases[] = {
        {"213 1024", 1024},
        {"213   2048   bytes exactly", 2048},
        {"213 0", 0},
        {"213", std::nullopt},
        {"213 lots", std::nullopt},
        {"213 99999999999999999999", std::nullopt},
        {"213\t12", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseSizeReply(QString::fromUtf8(c.reply)), c.size) << c.reply;
}

} // namespace
