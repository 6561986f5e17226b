/*
 * Checks a server's host key against a list of known-hosts files and appends newly accepted keys
 * to one of them. Both directions build the host name the same way, so a line written here is
 * found again by a later check. The check only reads and reports through its verdict, skipping
 * files it cannot open, while the append throws an FTPError when a step fails.
 */
#include "sftp/private/knownhosts.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <libssh/libssh.h>

#include "remote/ftperror.h"

namespace Orvanta::Private {

namespace {

struct EntryDeleter
{
    void operator()(ssh_knownhosts_entry *entry) const { ssh_knownhosts_entry_free(entry); }
};
using Entry = std::unique_ptr<ssh_knownhosts_entry, EntryDeleter>;

/// A known-hosts file is small; one larger than this is no file of keys.
constexpr qint64 maximumFileBytes = 16 * 1024 * 1024;

} // namespace

HostKeyIdentity HostKeyIdentity::of(ssh_key key)
{
    HostKeyIdentity identity;
    identity.type = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
    unsigned char *hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
        const QByteArray digest(reinterpret_cast<const char *>(hash), qsizetype(length));
        // A SHA-256 digest has 32 bytes, so dropping the padding leaves 43 base64 characters, the
        // form OpenSSH prints.
        identity.fingerprint = QStringLiteral("SHA256:")
            + QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
        ssh_clean_pubkey_hash(&hash);
    }
    return identity;
}

QString knownHostsName(const QString &host, qint64 port)
{
    // Port 22 keeps the bare name; example.org on port 2222 becomes "[example.org]:2222".
    return port == 22 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}

HostKeyVerdict checkHostKey(
    ssh_key key, const QString &host, qint64 port, const QList<QString> &files)
{
    HostKeyVerdict verdict;
    verdict.presented = HostKeyIdentity::of(key);
    const QByteArray name = knownHostsName(host, port).toUtf8();
    const ssh_keytypes_e type = ssh_key_type(key);
    for (const QString &path : files) {
        QFile file(path);
        if (file.size() > maximumFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine(64 * 1024).trimmed();
            if (line.isEmpty() || line.startsWith('#') || line.startsWith('@'))
                continue;
            ssh_knownhosts_entry *parsed = nullptr;
            // Nonzero covers lines for other hosts as well as malformed ones, so neither ends the
            // search.
            if (ssh_known_hosts_parse_line(name.constData(), line.constData(), &parsed) != 0)
                continue;
            const Entry entry(parsed);
            if (!entry || !entry->publickey)
                continue;
            // An exact match wins wherever it stands: if the first file holds a different key and
            // the second this one, the earlier "changed" finding is dropped and the second file is
            // named.
            if (ssh_key_cmp(entry->publickey, key, SSH_KEY_CMP_PUBLIC) == 0) {
                verdict.kind = HostKeyVerdict::Kind::known;
                verdict.known.reset();
                verdict.knownFile = path;
                return verdict;
            }
            // Only the first differing key of the same type is recorded; a key of another type
            // leaves the verdict as it was.
            if (ssh_key_type(entry->publickey) == type && !verdict.known) {
                verdict.kind = HostKeyVerdict::Kind::changed;
                verdict.known = HostKeyIdentity::of(entry->publickey);
                verdict.knownFile = path;
            }
        }
    }
    return verdict;
}

void addKnownHost(ssh_key key, const QString &host, qint64 port, const QString &file)
{
    char *base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK)
        throw FTPError::localFileError(QStringLiteral("The host key cannot be written"));
    const QByteArray line = knownHostsName(host, port).toUtf8() + ' '
        + ssh_key_type_to_char(ssh_key_type(key)) + ' ' + base64 + '\n';
    // The line holds its own copy by now, and freeing here keeps the throws below from leaking the
    // buffer.
    ssh_string_free_char(base64);
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw FTPError::localFileError(folder + QStringLiteral(": the folder cannot be made"));
    // Appending keeps the existing entries; mode 0600 takes effect only when the file is created.
    const int fd = ::open(
        QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FTPError::localFileError(
            file + QStringLiteral(": ") + QString::fromUtf8(std::strerror(errno)));
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    // A short write sets no errno, so it is reported as a full disk.
    if (written != line.size())
        throw FTPError::localFileError(file + QStringLiteral(": ")
            + QString::fromUtf8(std::strerror(written < 0 ? error : ENOSPC)));
}

} // namespace Orvanta::Private
