#pragma once

#include "main.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace velmor {

// Takes a row of a sheet (a workbook's, a delimited text's) as it is read; it
// may throw to stop the reading.
using TakeRow = std::function<void(const QStringList &row)>;

// Gives `take` the rows of the first sheet of an XLSX workbook (the first the
// workbook lists) in order, as cell texts, column A first, each row up to its
// last cell; rows without cells are left out. Numbers are written out in full
// ("1E-3" is "0.001"), and Excel's escapes in texts ("_x000D_") decoded.
// Unpacks the archive as it reads, within bounds (unpacked bytes, cells,
// columns) and without keeping the rows, so that a small hostile file cannot
// exhaust the memory. Throws CatalogImportError for a file it cannot read.
void readWorkbook(const QByteArray &bytes, const TakeRow &take);

// Column letters to a column number from 0 ("A" 0, "Z" 25, "AA" 26); none
// for anything else or past column XFD, the last a spreadsheet can have.
std::optional<int> workbookColumn(QStringView letters);

} // namespace velmor
