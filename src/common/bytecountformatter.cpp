/*
 * Formats a byte count by scaling it with integer arithmetic, so that no floating-point error can
 * tip a rounding. The sign is set aside, the magnitude is rounded in ever larger units until it
 * fits, and the locale's digits, decimal point and sign are put back at the end.
 */
#include "common/bytecountformatter.h"

#include <array>

#include <QLocale>

namespace Orvanta {

namespace {

struct Unit
{
    QLatin1StringView name;
    int decimals;
};

// Ordered by size, each unit 1000 times the one before. A qint64 reaches about 9.22 EB, so the
// last unit is large enough.
constexpr std::array<Unit, 6> units {{
    {QLatin1StringView("KB"), 0},
    {QLatin1StringView("MB"), 1},
    {QLatin1StringView("GB"), 2},
    {QLatin1StringView("TB"), 2},
    {QLatin1StringView("PB"), 2},
    {QLatin1StringView("EB"), 2},
}};

// 128 bits are needed because the largest magnitude times 100 times 2 no longer fits in 64.
unsigned __int128 powerOfTen(int exponent)
{
    unsigned __int128 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

} // namespace

QString formatByteCount(qint64 bytes)
{
    const QLocale locale;
    // The magnitude as unsigned, so that the most negative count has one too.
    const unsigned __int128 magnitude = bytes < 0 ? static_cast<unsigned __int128>(-(bytes + 1)) + 1
                                                  : static_cast<unsigned __int128>(bytes);
    if (magnitude < 1000) {
        return locale.toString(bytes)
            + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }

    // The first unit in which the rounded value stays below 1000.
    std::size_t u = 0;
    unsigned __int128 unitSize = 1000;
    unsigned __int128 scale = powerOfTen(units[0].decimals);
    unsigned __int128 rounded = 0;
    for (;; ++u, unitSize *= 1000) {
        scale = powerOfTen(units[u].decimals);
        // Half up: add half a step of the last digit shown before cutting.
        rounded = (magnitude * scale * 2 + unitSize) / (unitSize * 2);
        // 999,950 bytes round to 1000 KB, which is too wide, so the loop goes on to MB and gives
        // "1 MB".
        if (rounded < 1000 * scale || u + 1 == units.size())
            break;
    }

    const qint64 whole = static_cast<qint64>(rounded / scale);
    qint64 fraction = static_cast<qint64>(rounded % scale);
    int shown = units[u].decimals;
    // 1.50 loses its last zero and becomes 1.5; 2.00 loses both and is shown without a decimal
    // point.
    while (shown > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --shown;
    }
    QString number = locale.toString(whole);
    // The padding restores leading zeros: a fraction of 5 with two digits shown is "05", as in
    // 1.05.
    if (shown > 0)
        number += locale.decimalPoint()
            + locale.toString(fraction).rightJustified(shown, locale.zeroDigit().front());
    if (bytes < 0)
        number.prepend(locale.negativeSign());
    return number + QLatin1Char(' ') + units[u].name;
}

} // namespace Orvanta
