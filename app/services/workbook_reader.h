#pragma once

#include "main.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velmor {

// The first sheet of an XLSX workbook (the first the workbook lists) as rows
// of cell texts, column A first, each row up to its last cell; rows without
// cells are left out. Numbers are written out in full ("1E-3" is "0.001"),
// and Excel's escapes in texts ("_x000D_") decoded. Reads the
// archive in memory within bounds (unpacked bytes, cells, columns), so that a
// small hostile file cannot exhaust the memory. Throws CatalogImportError for
// a file it cannot read.
QList<QStringList> readWorkbook(const QByteArray &bytes);

// Column letters to a column number from 0 ("A" 0, "Z" 25, "AA" 26); none
// for anything else or past column XFD, the last a spreadsheet can have.
std::optional<int> workbookColumn(QStringView letters);

} // namespace velmor
