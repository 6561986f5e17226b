/*
 * Checks both directions of a certificate fingerprint: hashing bytes into its text form, and
 * reading text back into an equal value or nothing.
 */
#include <QList>

#include <gtest/gtest.h>

#include "common/certificatefingerprint.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

TEST(CertificateFingerprintTest, IsTheSha256OfTheDerBytesAsColonJoinedUpperCasePairs)
{
    // SHA-256 of "abc", a published test vector.
    const CertificateFingerprint fingerprint = CertificateFingerprint::ofCertificate("abc");
    EXPECT_EQ(fingerprint.text(),
        u"BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:F2:00:15:AD"_s);
    EXPECT_EQ(CertificateFingerprint::fromText(fingerprint.text()), fingerprint);
}

TEST(CertificateFingerprintTest, ReadsSixtyFourHexDigitsIgnoringColonsAndCase)
{
    const std::optional<CertificateFingerprint> expected = CertificateFingerprint::fromText(
        u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(*expected, CertificateFingerprint::ofCertificate("abc"));
    // Colons may stand anywhere, even after uneven groups or at the end; only the 64 digits count.
    EXPECT_EQ(CertificateFingerprint::fromText(
                  u"BA7816BF:8f01cfea:414140DE5DAE2223B00361A396177A9CB410FF61F20015AD:"_s),
        expected);

    struct Case
    {
        const char *what;
        QString text;
    };
    // Several entries have the right number of characters or digits, so that only one rule can
    // refuse them. The blanks case holds 32 x 2 = 64 hex digits and fails for its spaces alone,
    // and the full-width zeros are 64 digits outside ASCII.
    const QList<Case> refused = {
        {"empty", u""_s},
        {"one digit short", u"a"_s.repeated(63)},
        {"one digit over", u"a"_s.repeated(65)},
        {"a non-hex letter", u"g"_s + u"a"_s.repeated(63)},
        {"blanks", u"aa "_s.repeated(32)},
        {"a prefix", u"SHA-256 "_s + u"a"_s.repeated(64)},
        {"full-width digits", u"\uFF10"_s.repeated(64)},
    };
    for (const Case &c : refused)
        EXPECT_FALSE(CertificateFingerprint::fromText(c.text).has_value()) << c.what;
}

} // namespace
