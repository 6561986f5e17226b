/*
 * Does the octal arithmetic of permission modes, as single bits, as text and as changes.
 */
#include "properties/permissionmode.h"

namespace Orvanta {

int permissionBit(PermissionClass who, PermissionAccess access)
{
    // Owner shifts by 6, group by 3, others by 0: group write is 02 << 3, or 020.
    const int shift = 6 - 3 * int(who);
    const int bit = access == PermissionAccess::read ? 04
        : access == PermissionAccess::write          ? 02
                                                     : 01;
    return bit << shift;
}

QString octalModeText(int mode)
{
    return QStringLiteral("%1").arg(mode & 07777, mode > 0777 ? 4 : 3, 8, QLatin1Char('0'));
}

std::optional<int> modeFromOctalText(QStringView text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int mode = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'7')
            return std::nullopt;
        mode = mode * 8 + (c.unicode() - u'0');
    }
    return mode;
}

PermissionChange PermissionChange::between(std::optional<int> before, int after)
{
    const int known = before.value_or(0);
    // From 0644 to 0755 this adds 0111 and removes nothing.
    return {after & ~known, known & ~after};
}

} // namespace Orvanta
