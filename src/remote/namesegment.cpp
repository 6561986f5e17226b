#include "remote/namesegment.h"

namespace Orvanta {

NameSegmentProblem nameSegmentProblem(QStringView name)
{
    if (name.isEmpty())
        return NameSegmentProblem::empty;
    if (name == u"." || name == u"..")
        return NameSegmentProblem::dotName;
    for (QChar c : name) {
        if (c == u'/')
            return NameSegmentProblem::containsSlash;
        if (c == u'\0')
            return NameSegmentProblem::containsNul;
        if (c == u'\r' || c == u'\n')
            return NameSegmentProblem::containsLineBreak;
    }
    return NameSegmentProblem::none;
}

QString shownName(QString name)
{
    for (QChar &c : name)
        if (c == u'\0' || c == u'\r' || c == u'\n')
            c = QChar(0xFFFD);
    return name;
}

} // namespace Orvanta
