#pragma once

#include <QList>
#include <QString>

#include "help/block.h"

namespace Orvanta {

/// @brief Line-oriented parser for the Markdown subset of the help pages. Every line is
/// classified on its own by its first characters; consecutive lines of one kind form one
/// block. There is no nesting and no code block, and parsing never fails.
namespace MarkdownParser {

/// Parses a whole page into its blocks, in source order. Lines end at LF or CR LF.
QList<Block> parse(const QString &document);

} // namespace MarkdownParser

} // namespace Orvanta
