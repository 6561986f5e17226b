#pragma once

#include <QCollator>
#include <QList>
#include <QLocale>

#include "remote/remoteentry.h"

namespace Orvanta {

/// The columns of the file list, in their order on screen.
enum class EntryColumn { name, size, modified };

/// @brief Which column the file list is sorted by, and in which direction.
struct EntrySortOrder
{
    EntryColumn column = EntryColumn::name;
    Qt::SortOrder order = Qt::AscendingOrder;

    friend bool operator==(const EntrySortOrder &, const EntrySortOrder &) = default;
};

/// @brief Puts listing entries in the order the file list shows: folders first in either
/// direction, then by the chosen column, ties by name. Names compare in the natural order
/// of a locale ("file2" before "file10", accents beside their letter).
class EntrySorter final
{
public:
    /// The user's locale by default.
    explicit EntrySorter(const QLocale &locale = QLocale());

    QList<RemoteEntry> sorted(const QList<RemoteEntry> &entries, EntrySortOrder order) const;

private:
    QCollator m_collator;
};

} // namespace Orvanta
