#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "examplesitefile.h"
#include "sites/sitefile.h"

using namespace Orvanta;
using Orvanta::Testing::exampleSiteFile;
using namespace Qt::StringLiterals;

namespace {

/// One site object of the file with @p member replaced (or added) as written.
QByteArray fileWith(const QByteArray &member)
{
    QByteArray object = R"({"host": "h", "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53",
                            "name": "n", "port": 21, "username": "u"})";
    const QByteArray key = member.left(member.indexOf(':'));
    const QRegularExpression existing(
        QRegularExpression::escape(QString::fromUtf8(key)) + uR"(:\s*("[^"]*"|[0-9]+))"_s);
    QString text = QString::fromUtf8(object);
    if (text.contains(existing))
        text.replace(existing, QString::fromUtf8(member));
    else
        text.replace(u"{"_s, u"{"_s + QString::fromUtf8(member) + u", "_s);
    return "[" + text.toUtf8() + "]";
}

/// The same object without @p key.
QByteArray fileWithout(const QString &key)
{
    QJsonObject object = QJsonDocument::fromJson(fileWith(R"("name": "n")")).array()[0].toObject();
    object.remove(key);
    return QJsonDocument(QJsonArray {object}).toJson();
}

TEST(SiteFileTest, TheDocumentedExampleLoads)
{
    const std::optional<QList<Site>> sites = decodeSiteFile(exampleSiteFile);
    ASSERT_TRUE(sites.has_value());
    const QList<Site> expected = {
        {QUuid::fromString(u"8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53"_s), u"Build server"_s,
            u"192.0.2.10"_s, 21, u"deploy"_s, SiteColor::green, ConnectionSecurity::plain,
            std::nullopt, RemoteProtocol::ftp, {}, {}},
        {QUuid::fromString(u"1F0A6C9B-73E2-4B58-A1D4-0C8E5B2F9A16"_s), u"Archive"_s,
            u"198.51.100.7"_s, 2121, u""_s, std::nullopt, ConnectionSecurity::plain, std::nullopt,
            RemoteProtocol::ftp, {}, {}},
    };
    EXPECT_EQ(*sites, expected);
}

TEST(SiteFileTest, AnyBadPartMakesTheWholeFileUnreadable)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"empty input", ""},
        {"not JSON", "sites"},
        {"truncated", exampleSiteFile.left(exampleSiteFile.size() - 3)},
        {"garbage after the array", exampleSiteFile + "x"},
        {"an object at the top", R"({"sites": []})"},
        {"an array of strings", R"(["site"])"},
        {"an array holding null", "[null]"},
        {"a nested array", "[[]]"},
        {"missing host", fileWithout(u"host"_s)},
        {"missing id", fileWithout(u"id"_s)},
        {"missing name", fileWithout(u"name"_s)},
        {"missing port", fileWithout(u"port"_s)},
        {"missing username", fileWithout(u"username"_s)},
        {"null username", fileWith(R"("username": null)")},
        {"numeric name", fileWith(R"("name": 5)")},
        {"host as array", fileWith(R"("host": ["h"])")},
        {"port as a string", fileWith(R"("port": "21")")},
        {"port with a fraction", fileWith(R"("port": 21.5)")},
        {"port as boolean", fileWith(R"("port": true)")},
        {"port just past 64 bits", fileWith(R"("port": 9223372036854775808)")},
        {"port below 64 bits", fileWith(R"("port": -9223372036854775809)")},
        // The value the one above rounds to, refused with it.
        {"smallest 64-bit port", fileWith(R"("port": -9223372036854775808)")},
        {"port far out of range", fileWith(R"("port": 1e300)")},
        {"id not a UUID", fileWith(R"("id": "site-1")")},
        {"id with braces", fileWith(R"("id": "{8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53}")")},
        {"id without hyphens", fileWith(R"("id": "8C3B8F5E2D414A779E0B6F1C2A9D4E53")")},
        {"id with a non-hex digit", fileWith(R"("id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E5G")")},
        {"id as a number", fileWith(R"("id": 42)")},
        {"color upper-case", fileWith(R"("color": "GREEN")")},
        {"color capitalised", fileWith(R"("color": "Green")")},
        {"color unknown", fileWith(R"("color": "teal")")},
        {"color empty", fileWith(R"("color": "")")},
        {"color as a number", fileWith(R"("color": 1)")},
        {"bad bytes in a string", fileWith(R"("name": "NAME")").replace("NAME", "\xff")},
        {"security unknown", fileWith(R"("security": "tls")")},
        {"security upper-case", fileWith(R"("security": "PLAIN")")},
        {"security null", fileWith(R"("security": null)")},
        {"security as a number", fileWith(R"("security": 1)")},
        {"certificate too short", fileWith(R"("pinnedCertificate": "AB:CD")")},
        {"certificate not hex",
            fileWith(R"("pinnedCertificate": ")" + QByteArray(64, 'g') + R"(")")},
        {"certificate as a number", fileWith(R"("pinnedCertificate": 5)")},
        {"protocol unknown", fileWith(R"("protocol": "ssh")")},
        {"protocol upper-case", fileWith(R"("protocol": "SFTP")")},
        {"protocol null", fileWith(R"("protocol": null)")},
        {"protocol as a number", fileWith(R"("protocol": 2)")},
        {"key file as a number", fileWith(R"("identityFile": 1)")},
        {"key file as an array", fileWith(R"("identityFile": ["k"])")},
        {"folder pairs as an object", fileWith(R"("folderPairs": {})")},
        {"folder pair as a string", fileWith(R"("folderPairs": ["/pub"])")},
        {"folder pair without a direction",
            fileWith(R"("folderPairs": [{"localPath": "/l", "remotePath": "/r"}])")},
        {"folder pair with an unknown direction",
            fileWith(
                R"("folderPairs": [{"direction": "both", "localPath": "/l", "remotePath": "/r"}])")},
        {"folder pair with a numeric path",
            fileWith(
                R"("folderPairs": [{"direction": "upload", "localPath": 1, "remotePath": "/r"}])")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decodeSiteFile(c.bytes).has_value()) << c.bytes.toStdString();
    }

    // One bad site spoils the good ones beside it.
    QJsonArray mixed = QJsonDocument::fromJson(exampleSiteFile).array();
    mixed.append(QJsonDocument::fromJson(fileWith(R"("color": "teal")")).array()[0]);
    EXPECT_FALSE(decodeSiteFile(QJsonDocument(mixed).toJson()).has_value());
}

TEST(SiteFileTest, ReadsWhatTheFormatAllows)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        Site expected;
    };
    const QUuid id = QUuid::fromString(u"8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53"_s);
    const Site plain {id, u"n"_s, u"h"_s, 21, u"u"_s, std::nullopt, ConnectionSecurity::plain,
        std::nullopt, RemoteProtocol::ftp, {}, {}};
    const QString digits = u"0123456789abcdef"_s.repeated(4);
    auto with = [&](auto change) {
        Site site = plain;
        change(site);
        return site;
    };
    const QList<Case> cases = {
        {"no color member", fileWith(R"("name": "n")"), plain},
        {"null color", fileWith(R"("color": null)"), plain},
        {"a colour", fileWith(R"("color": "yellow")"),
            with([](Site &s) { s.color = SiteColor::yellow; })},
        {"lower-case id", fileWith(R"("id": "8c3b8f5e-2d41-4a77-9e0b-6f1c2a9d4e53")"), plain},
        {"nil id", fileWith(R"("id": "00000000-0000-0000-0000-000000000000")"),
            with([](Site &s) { s.id = QUuid(); })},
        {"unknown members", fileWith(R"("password": "secret", "extra": {"a": [1]})"), plain},
        {"port written with a zero fraction", fileWith(R"("port": 21.0)"), plain},
        {"port in exponent form", fileWith(R"("port": 2.1e1)"), plain},
        {"negative port", fileWith(R"("port": -1)"), with([](Site &s) { s.port = -1; })},
        {"largest port", fileWith(R"("port": 9223372036854775807)"),
            with([](Site &s) { s.port = std::numeric_limits<qint64>::max(); })},
        {"smallest port read", fileWith(R"("port": -9223372036854775807)"),
            with([](Site &s) { s.port = std::numeric_limits<qint64>::min() + 1; })},
        {"port beyond double precision", fileWith(R"("port": 9007199254740993)"),
            with([](Site &s) { s.port = 9007199254740993; })},
        {"require TLS", fileWith(R"("security": "require-tls")"),
            with([](Site &s) { s.security = ConnectionSecurity::requireTLS; })},
        {"implicit TLS", fileWith(R"("security": "implicit-tls")"),
            with([](Site &s) { s.security = ConnectionSecurity::implicitTLS; })},
        {"plain written out", fileWith(R"("security": "plain")"), plain},
        {"null certificate", fileWith(R"("pinnedCertificate": null)"), plain},
        {"certificate with colons and lower case",
            fileWith(R"("pinnedCertificate": "01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:)"
                     R"(01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef")"),
            with([&](Site &s) { s.pinnedCertificate = CertificateFingerprint::fromText(digits); })},
        {"ftp written out", fileWith(R"("protocol": "ftp")"), plain},
        {"sftp", fileWith(R"("protocol": "sftp")"),
            with([](Site &s) { s.protocol = RemoteProtocol::sftp; })},
        {"sftp with a key file",
            fileWith(R"("protocol": "sftp", "identityFile": "/home/ann/.ssh/id_ed25519")"),
            with([](Site &s) {
                s.protocol = RemoteProtocol::sftp;
                s.identityFile = u"/home/ann/.ssh/id_ed25519"_s;
            })},
        {"null key file", fileWith(R"("identityFile": null)"), plain},
        {"no folder pairs", fileWith(R"("folderPairs": [])"), plain},
        {"null folder pairs", fileWith(R"("folderPairs": null)"), plain},
        {"folder pairs in order",
            fileWith(R"("folderPairs": [{"direction": "download", "localPath": "/home/a/w", )"
                     R"("remotePath": "/www", "note": 1}, {"direction": "upload", )"
                     R"("localPath": "/l", "remotePath": "/"}])"),
            with([](Site &s) {
                s.folderPairs = {{u"/www"_s, u"/home/a/w"_s, FolderPair::Direction::download},
                    {u"/"_s, u"/l"_s, FolderPair::Direction::upload}};
            })},
        {"escaped texts", fileWith(R"("name": "a\/b \u00e9\ud83d\udd11")"),
            with([](Site &s) { s.name = u"a/b \u00e9\U0001F511"_s; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QList<Site>> sites = decodeSiteFile(c.bytes);
        ASSERT_TRUE(sites.has_value()) << c.bytes.toStdString();
        EXPECT_EQ(*sites, QList<Site> {c.expected});
    }
    EXPECT_EQ(decodeSiteFile("[]"), QList<Site>());
    EXPECT_EQ(decodeSiteFile(" [ ] \n"), QList<Site>());
}

TEST(SiteFileTest, WritesSortedMembersUpperCaseIdsAndOptionalMembersOnlyWhenSet)
{
    const QList<Site> sites = {
        {QUuid::fromString(u"8c3b8f5e-2d41-4a77-9e0b-6f1c2a9d4e53"_s), u"Build \"server\""_s,
            u"192.0.2.10"_s, 21, u"deploy"_s, SiteColor::green, ConnectionSecurity::implicitTLS,
            CertificateFingerprint::fromText(u"AB"_s.repeated(32)), RemoteProtocol::ftp, {}, {}},
        {QUuid::fromString(u"1f0a6c9b-73e2-4b58-a1d4-0c8e5b2f9a16"_s), u"Archive"_s,
            u"198.51.100.7"_s, std::numeric_limits<qint64>::max(), u""_s, std::nullopt,
            ConnectionSecurity::plain, std::nullopt, RemoteProtocol::ftp, {}, {}},
        {QUuid::fromString(u"0d5e3a71-9c24-4f0b-8e6a-2b7c1d9f4a38"_s), u"Pi"_s, u"pi.local"_s, 22,
            u"pi"_s, std::nullopt, ConnectionSecurity::requireTLS, std::nullopt,
            RemoteProtocol::sftp, u"/home/ann/.ssh/id_ed25519"_s,
            {{u"/var/www"_s, u"/home/ann/site"_s, FolderPair::Direction::upload}}},
    };
    const QByteArray written = encodeSiteFile(sites);
    const QByteArray expected = R"([
    {
        "color": "green",
        "host": "192.0.2.10",
        "id": "8C3B8F5E-2D41-4A77-9E0B-6F1C2A9D4E53",
        "name": "Build \"server\"",
        "pinnedCertificate": "AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB:AB",
        "port": 21,
        "protocol": "ftp",
        "security": "implicit-tls",
        "username": "deploy"
    },
    {
        "host": "198.51.100.7",
        "id": "1F0A6C9B-73E2-4B58-A1D4-0C8E5B2F9A16",
        "name": "Archive",
        "port": 9223372036854775807,
        "protocol": "ftp",
        "security": "plain",
        "username": ""
    },
    {
        "folderPairs": [
            {
                "direction": "upload",
                "localPath": "/home/ann/site",
                "remotePath": "/var/www"
            }
        ],
        "host": "pi.local",
        "id": "0D5E3A71-9C24-4F0B-8E6A-2B7C1D9F4A38",
        "identityFile": "/home/ann/.ssh/id_ed25519",
        "name": "Pi",
        "port": 22,
        "protocol": "sftp",
        "security": "require-tls",
        "username": "pi"
    }
]
)";
    EXPECT_EQ(written.toStdString(), expected.toStdString());
    EXPECT_EQ(decodeSiteFile(written), sites);
    EXPECT_EQ(encodeSiteFile({}).trimmed(), "[\n]");
}

TEST(SiteFileTest, EveryColorAndOddTextSurviveARoundTrip)
{
    QList<Site> sites;
    for (SiteColor color : allSiteColors()) {
        Site site;
        site.name = rawValue(color);
        site.color = color;
        sites.append(site);
    }
    Site odd;
    odd.security = ConnectionSecurity::implicitTLS;
    odd.pinnedCertificate = CertificateFingerprint::fromText(u"0F"_s.repeated(32));
    odd.name = u"   "_s;
    odd.host = u"\t\n\u2028\\/\"\U0001F511"_s;
    odd.port = -1;
    odd.username = QString(QChar(0)) + u"x"_s;
    odd.protocol = RemoteProtocol::sftp;
    odd.identityFile = u"~/k\u00e9y \"1\""_s;
    sites.append(odd);
    EXPECT_EQ(decodeSiteFile(encodeSiteFile(sites)), sites);
}

} // namespace
