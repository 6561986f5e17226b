/*
 * Draws progress by rewriting a single terminal line, and skips updates that would not change the
 * step or the detail.
 */
#include "orvanta-ftp/progressbar.h"

#include <unistd.h>

#include <QByteArray>

namespace Orvanta::Tool {

namespace {

constexpr int barWidth = 40;
constexpr qint64 unknownTotalStep = 1 << 20;

void writeToStandardError(const QByteArray &text)
{
    // One write may take only part of the text, so the rest is sent again; an error just ends the
    // drawing.
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n
            = ::write(STDERR_FILENO, text.constData() + written, size_t(text.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

} // namespace

ProgressBar::ProgressBar(bool enabled)
    : m_enabled(enabled)
{ }

void ProgressBar::update(qint64 bytes, std::optional<qint64> total, const QByteArray &detail)
{
    if (!m_enabled)
        return;
    // A total of zero counts as unknown, which also keeps the division below from dividing by
    // zero.
    const bool known = total && *total > 0;
    // Redraw only when the bar moves: each percent, or each MiB when the size is unknown.
    const qint64 step = known ? qMin<qint64>(100, bytes * 100 / *total) : bytes / unknownTotalStep;
    // The last step starts at -1, so a first update at 0 bytes still draws.
    if (step == m_lastStep && detail == m_lastDetail)
        return;
    m_lastStep = step;
    m_lastDetail = detail;
    QByteArray line = "\r";
    if (known) {
        // 37 percent gives 37 * 40 / 100 = 14 marks and 26 blanks; the cap at 100 keeps the blanks
        // from going negative.
        const int filled = int(step * barWidth / 100);
        line += '[' + QByteArray(filled, '#') + QByteArray(barWidth - filled, ' ') + "] "
            + QByteArray::number(step).rightJustified(3, ' ') + "% " + QByteArray::number(bytes)
            + " / " + QByteArray::number(*total) + " bytes";
    } else {
        line += QByteArray::number(bytes) + " bytes";
    }
    if (!detail.isEmpty())
        line += ", " + detail;
    line += "\x1b[K"; // clear what a longer earlier line left behind
    writeToStandardError(line);
    m_drawn = true;
}

void ProgressBar::finish()
{
    if (m_drawn)
        writeToStandardError("\n");
    m_drawn = false;
}

} // namespace Orvanta::Tool
