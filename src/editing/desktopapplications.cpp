/*
 * Finds the applications registered for given MIME types by scanning folders for .desktop files,
 * and turns an Exec line into a program with its arguments. forTypes() reads each entry whose id
 * it has not met before through desktopEntry(), filters the entries and sorts them by name. It
 * hands on the Exec text unsplit, in the form commandFor() takes.
 */
#include "editing/desktopapplications.h"

#include <algorithm>

#include <QCollator>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QUrl>

namespace Orvanta::DesktopApplications {

namespace {

/// The keys of the [Desktop Entry] group, untranslated.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    QHash<QString, QString> keys;
    // An unreadable file gives no keys, and forTypes() then drops it because it has no Type.
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntry || line.startsWith(u'#') || equals <= 0)
            continue;
        // The split is at the first "=", so "Exec=env A=b app" gives the value "env A=b app". A
        // translated key such as "Name[de]" keeps its brackets and cannot replace "Name".
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace

QList<Application> forTypes(const QStringList &mimeTypes, const QStringList &folders)
{
    QList<Application> found;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        QDirIterator it(
            folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The + 1 skips the slash after the folder, so folders must come without a trailing
            // one. With "/usr/share/applications", the file "kde/foo.desktop" below it gets the id
            // "kde-foo.desktop".
            QString id = path.mid(folder.size() + 1);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // Marked before the checks below, so that a hidden entry in an earlier folder also
            // hides its namesake further on.
            seen.insert(id);
            const QHash<QString, QString> keys = desktopEntry(path);
            if (keys.value(QStringLiteral("Type")) != QStringLiteral("Application")
                || keys.value(QStringLiteral("NoDisplay")) == QStringLiteral("true")
                || keys.value(QStringLiteral("Hidden")) == QStringLiteral("true")
                || keys.value(QStringLiteral("Exec")).isEmpty())
                continue;
            const QStringList types
                = keys.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
            if (std::none_of(types.cbegin(), types.cend(),
                    [&](const QString &type) { return mimeTypes.contains(type); }))
                continue;
            found.append(
                {id, keys.value(QStringLiteral("Name"), id), keys.value(QStringLiteral("Exec"))});
        }
    }
    // Numeric mode puts "Editor 2" before "Editor 10".
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(found.begin(), found.end(), [&](const Application &a, const Application &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return found;
}

QStringList commandFor(const QString &exec, const QString &localPath)
{
    QStringList command;
    bool placed = false;
    for (const QString &word : QProcess::splitCommand(exec)) {
        if (word == QStringLiteral("%f") || word == QStringLiteral("%F")) {
            command.append(localPath);
            placed = true;
        } else if (word == QStringLiteral("%u") || word == QStringLiteral("%U")) {
            command.append(QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded));
            placed = true;
        } else if (word.size() == 2 && word.startsWith(u'%') && word != QStringLiteral("%%")) {
            continue; // %i, %c, %k and the deprecated codes say nothing about the file.
        } else {
            // "%%" stands for a plain percent sign, which is why the branch above lets it through
            // to here.
            QString plain = word;
            command.append(plain.replace(QStringLiteral("%%"), QStringLiteral("%")));
        }
    }
    // Tested before the path is appended below, or the path would become the program of a blank
    // line.
    if (command.isEmpty())
        return {};
    if (!placed)
        command.append(localPath);
    return command;
}

} // namespace Orvanta::DesktopApplications
