/*
 * Loads a folder of help pages into a sorted list of topics. Each file is read and decoded whole,
 * gets its id from the file name and its title from the text, and is wrapped in a SortEntry
 * holding precomputed sort keys. After sorting, the wrappers are dropped and the topics moved out.
 */
#include "help/helptopic.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QStringDecoder>

#include "common/textrules.h"
#include "help/textlines.h"

namespace Orvanta {

namespace {

const QString gettingStarted = QStringLiteral("getting-started");

QString helpFolder()
{
    const QString executableDir = QCoreApplication::applicationDirPath();
    // The build tree's folder wins when both exist; the installed path is returned without
    // checking, since all() copes with a missing folder.
    QString buildTree = executableDir + QStringLiteral("/Help");
    if (QFileInfo(buildTree).isDir())
        return buildTree;
    return QDir::cleanPath(executableDir + QStringLiteral("/../share/orvanta/Help"));
}

std::optional<QString> readUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless, so that a sequence cut off at the end of the file counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A leading dot starts no extension: ".hidden" keeps its name.
QString topicId(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.first(dot) : fileName;
}

std::optional<QString> topicTitle(const QString &content)
{
    for (const QStringView line : splitTextLines(content)) {
        const QString trimmed = trimHorizontalWhitespace(line);
        // "## Setup" does not match, as its second character is not a space, so only a first-level
        // heading gives the title.
        if (trimmed.startsWith(u"# "))
            return trimHorizontalWhitespace(QStringView(trimmed).sliced(2));
    }
    return std::nullopt;
}

struct SortEntry
{
    // False sorts before true, so the getting-started page leads whatever its title.
    bool isOther;
    QList<uint> titleKey;
    HelpTopic topic;
};

} // namespace

QList<HelpTopic> HelpTopic::all()
{
    return all(helpFolder());
}

QList<HelpTopic> HelpTopic::all(const QString &folder)
{
    const QDir dir(folder);
    // An empty path needs its own test because QDir takes it as the current directory.
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);

    QList<SortEntry> sorted;
    for (const QFileInfo &entry : entries) {
        std::optional<QString> content = readUtf8File(entry.filePath());
        if (!content)
            continue;
        HelpTopic topic;
        topic.id = topicId(entry.fileName());
        // The title must be found before the next line moves the text away.
        topic.title = topicTitle(*content).value_or(topic.id);
        topic.content = std::move(*content);
        // Comparing QStrings would go by UTF-16 units and put U+1F600 (stored as D83D DE00) before
        // U+FF01; whole code points keep the numeric order.
        const QList<uint> titleKey = topic.title.normalized(QString::NormalizationForm_C).toUcs4();
        // Braced initialisers are evaluated left to right, so the id is compared before the topic
        // is moved.
        sorted.append(SortEntry {topic.id != gettingStarted, titleKey, std::move(topic)});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const SortEntry &a, const SortEntry &b) {
        return std::tie(a.isOther, a.titleKey) < std::tie(b.isOther, b.titleKey);
    });

    QList<HelpTopic> topics;
    topics.reserve(sorted.size());
    for (SortEntry &entry : sorted)
        topics.append(std::move(entry.topic));
    return topics;
}

size_t qHash(const HelpTopic &topic, size_t seed) noexcept
{
    return qHashMulti(seed, topic.id, topic.title, topic.content);
}

} // namespace Orvanta
