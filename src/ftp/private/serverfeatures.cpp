/*
 * Builds a lookup table from a FEAT reply and answers queries from it. Names are upper-cased both
 * when stored and when asked for, so case does not matter.
 */
#include "ftp/private/serverfeatures.h"

#include <QList>

namespace Orvanta::Private {

ServerFeatures ServerFeatures::fromReply(QStringView reply)
{
    ServerFeatures features;
    const QList<QStringView> lines = reply.split(u'\n');
    // The bounds skip the first and last line, so a reply of one or two lines offers nothing.
    for (qsizetype index = 1; index + 1 < lines.size(); ++index) {
        const QStringView line = lines[index].trimmed();
        const qsizetype blank = line.indexOf(u' ');
        const QStringView name = blank < 0 ? line : line.first(blank);
        if (name.isEmpty())
            continue;
        const QStringView parameters = blank < 0 ? QStringView() : line.sliced(blank + 1);
        // A name listed twice keeps its last parameters.
        features.m_parametersByName.insert(
            name.toString().toUpper(), parameters.trimmed().toString());
    }
    return features;
}

bool ServerFeatures::offers(QStringView name) const
{
    return m_parametersByName.contains(name.toString().toUpper());
}

QString ServerFeatures::parameters(QStringView name) const
{
    return m_parametersByName.value(name.toString().toUpper());
}

} // namespace Orvanta::Private
