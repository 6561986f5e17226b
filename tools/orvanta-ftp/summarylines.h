#pragma once

#include <QList>
#include <QString>

#include "folders/transferbatch.h"

namespace Orvanta::Tool {

/// "PATH: reason" after @p prefix for each item, escaped for the terminal; a reason shared by
/// more than a few items is said once with their count, so that a rerun over a whole copy
/// stays short.
QString groupedLines(const QString &prefix, const QList<TransferBatch::LeftItem> &items);

/// The summary's lines for the files whose modification time could not be kept, each with
/// why ("modification time not kept: PATH: reason").
QString timesNotKeptLines(const QList<TransferBatch::LeftItem> &files);

} // namespace Orvanta::Tool
