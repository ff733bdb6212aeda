#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmor::test {

// A member of a ZIP archive: its name and its bytes.
struct ZipMember
{
    QString name;
    QByteArray bytes;
};

// A ZIP archive of the members, in their order (deflated, dated 1 Jan 2026).
QByteArray makeZip(const QList<ZipMember> &members);

// How makeWorkbook writes its cells.
struct WorkbookStyle
{
    // Texts in xl/sharedStrings.xml, as spreadsheet programs write them;
    // otherwise inline in their cells, as some libraries do.
    bool sharedStrings = true;
    // Each cell with its reference (r="B3"); without it, a reader puts every
    // cell of a row in column A.
    bool cellReferences = true;
};

// A minimal XLSX workbook whose first sheet holds `rows`, column A first. A
// text that is a plain decimal number ("12.5", "-3") becomes a number cell;
// an empty text gets no cell.
QByteArray makeWorkbook(const QList<QStringList> &rows, const WorkbookStyle &style = {});

// A sheet of a workbook: the name of its part in xl/worksheets/ and its rows,
// written as makeWorkbook writes them.
struct WorkbookSheet
{
    QString part;
    QList<QStringList> rows;
};

// A workbook of `sheets` listed in that order by xl/workbook.xml, whatever
// their parts are named (Excel keeps "sheet1.xml" for the sheet made first,
// wherever the person has moved it since).
QByteArray makeWorkbookOfSheets(const QList<WorkbookSheet> &sheets);

// A workbook whose sheet holds `sheetData` (the XML inside <sheetData>) and
// whose shared strings are `sharedStrings` (the XML inside <sst>; no shared
// strings part when empty), for the forms makeWorkbook does not write.
QByteArray makeWorkbookFromXml(const QString &sheetData, const QString &sharedStrings = {});

} // namespace velmor::test
