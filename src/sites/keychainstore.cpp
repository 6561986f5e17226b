#include "sites/keychainstore.h"

#include <QEventLoop>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

namespace Orvanta {

namespace {

QString serviceName()
{
    return QStringLiteral("Orvanta");
}

QString accountName(const QUuid &siteId)
{
    return siteId.toString(QUuid::WithoutBraces).toUpper();
}

/// Runs @p job to its end on a local event loop, so callers see a plain blocking call.
/// The job may finish inside start() already, when no backend can take it.
bool runToEnd(QKeychain::Job &job, const QUuid &siteId)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(accountName(siteId));
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

} // namespace

std::optional<QString> KeychainStore::password(const QUuid &siteId)
{
    QKeychain::ReadPasswordJob job(serviceName());
    if (!runToEnd(job, siteId))
        return std::nullopt;
    // binaryData() is the item's bytes whether it was written as text or, by earlier
    // versions, as base64. Strict: a truncated sequence at the end is an error too, and a
    // leading BOM is data.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(job.binaryData());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool KeychainStore::setPassword(const QString &password, const QUuid &siteId)
{
    if (password.isEmpty()) {
        deletePassword(siteId);
        return true;
    }
    deletePassword(siteId);
    // As text the item holds the UTF-8 bytes themselves, which is what the desktop's
    // password manager shows; binary data would be stored as base64 text.
    QKeychain::WritePasswordJob job(serviceName());
    job.setTextData(password);
    return runToEnd(job, siteId);
}

bool KeychainStore::isAvailable()
{
    // An item nobody writes: a service that answers says it is not there.
    QKeychain::ReadPasswordJob job(serviceName());
    runToEnd(job, QUuid());
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

void KeychainStore::deletePassword(const QUuid &siteId)
{
    QKeychain::DeletePasswordJob job(serviceName());
    runToEnd(job, siteId);
}

} // namespace Orvanta
