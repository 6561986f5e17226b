#pragma once

#include <optional>

#include <QString>
#include <QStringView>

namespace Orvanta {

/// Who a permission bit is for, in the order the bits are written.
enum class PermissionClass { owner, group, others };
/// What a permission bit allows.
enum class PermissionAccess { read, write, execute };

/// The bit of @p access for @p who (owner read is 0400, others execute 01).
int permissionBit(PermissionClass who, PermissionAccess access);

/// The mode in octal: three digits, four when a set-id or sticky bit is set ("755", "4755").
QString octalModeText(int mode);

/// One to four octal digits (0 to 07777), nothing else; nothing for any other text.
std::optional<int> modeFromOctalText(QStringView text);

/// @brief What a change made to a mode: the bits it set and those it cleared, so that it can
/// be carried over to other modes, each keeping the bits the change did not touch.
struct PermissionChange
{
    int added = 0;
    int removed = 0;

    /// The change from @p before (nothing: no bit known, so none is cleared) to @p after.
    static PermissionChange between(std::optional<int> before, int after);
    bool isEmpty() const { return added == 0 && removed == 0; }
    int appliedTo(int mode) const { return (mode | added) & ~removed; }
};

} // namespace Orvanta
