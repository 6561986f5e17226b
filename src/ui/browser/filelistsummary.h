#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

#include "remote/remoteentry.h"

namespace Orvanta {

/// @brief The status line under the file list: what the directory holds ("24 items
/// (3 folders), 1.2 GB") or, while something is selected, what the selection holds
/// ("3 selected, 40 MB"), or while a filter is typed how many
/// of the folder's entries it shows. Sizes add up the files whose size the listing gave.
class FileListSummary final
{
    Q_DECLARE_TR_FUNCTIONS(FileListSummary)

public:
    static QString directoryText(const QList<RemoteEntry> &entries);
    /// While a filter hides some: "12 of 3,041 items".
    static QString filteredText(qsizetype shown, qsizetype total);
    static QString selectionText(const QList<RemoteEntry> &selected);
};

} // namespace Orvanta
