/*
 * Builds small spreadsheet workbooks in memory, from rows of texts or from ready-made XML. Rows
 * become the XML of a sheet in sheetDataOf(), which may move texts to a list of shared strings.
 * workbookArchive() then adds the parts that tie the sheets together, and makeZip() packs them.
 * Sheet XML and shared strings have to come from the same run, because cells refer to the strings
 * by position.
 */
#include "workbook.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QDateTime>
#include <QRegularExpression>

#include <stdexcept>

namespace velmor::test {

namespace {

const QString xmlDeclaration
    = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QString mainNamespace
    = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relationshipTypes
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The bytes have to be UTF-8, as the declaration put in front says.
QByteArray part(const QString &xml)
{
    return (xmlDeclaration + xml).toUtf8();
}

QString columnLetters(qsizetype column)
{
    QString letters;
    // There is no letter for zero, hence the n - 1 in both places. Column 25 gives "Z"; column 27
    // starts at n = 28, which gives B, then n = 1, which gives A in front: "AB".
    for (qsizetype n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return letters;
}

bool isPlainNumber(const QString &text)
{
    // "-12.5" and "007" count as numbers, while "1,5", "+3", ".5" and "1e3" stay texts.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

QString worksheetPart(const QString &part)
{
    return QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>")
        .arg(mainNamespace, part);
}

// The parts that make the archive a workbook spreadsheet programs open, with
// the sheets of `sheetParts` (names in xl/worksheets/) in that order.
QList<ZipMember> workbookParts(bool withSharedStrings, const QStringList &sheetParts)
{
    QString sheetTypes;
    QString sheets;
    QString relationships;
    // The number i + 1 is the sheet's id and also its rId, which has to be the same in the sheet
    // list and in the relationships. The first sheet is "Feuille 1" with rId1.
    for (qsizetype i = 0; i < sheetParts.size(); ++i) {
        sheetTypes += QStringLiteral("<Override PartName=\"/xl/worksheets/%1\" "
                                     "ContentType=\"application/vnd.openxmlformats-"
                                     "officedocument.spreadsheetml.worksheet+xml\"/>")
                          .arg(sheetParts.at(i));
        sheets += QStringLiteral("<sheet name=\"Feuille %1\" sheetId=\"%1\" r:id=\"rId%1\"/>")
                      .arg(i + 1);
        relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" "
                                        "Target=\"worksheets/%3\"/>")
                             .arg(i + 1)
                             .arg(relationshipTypes, sheetParts.at(i));
    }
    if (withSharedStrings) {
        sheetTypes += QStringLiteral(
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
        // Takes the first id after the sheets: with two sheets, which have rId1 and rId2, this is
        // rId3.
        relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/sharedStrings\" "
                                        "Target=\"sharedStrings.xml\"/>")
                             .arg(sheetParts.size() + 1)
                             .arg(relationshipTypes);
    }
    // A reader starts at _rels/.rels, which leads to xl/workbook.xml. The relationships of that
    // part then turn the r:id of a sheet into its file, with targets relative to xl/. The sheets
    // and shared strings themselves are added by workbookArchive().
    return {
        {QStringLiteral("[Content_Types].xml"),
         part(QStringLiteral(
                  "<Types "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>%1</Types>")
                  .arg(sheetTypes))},
        {QStringLiteral("_rels/.rels"),
         part(QStringLiteral("<Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                             "relationships\"><Relationship Id=\"rId1\" "
                             "Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>"
                             "</Relationships>")
                  .arg(relationshipTypes))},
        {QStringLiteral("xl/workbook.xml"),
         part(QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>%3</sheets>"
                             "</workbook>")
                  .arg(mainNamespace, relationshipTypes, sheets))},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         part(QStringLiteral("<Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                             "relationships\">%1</Relationships>")
                  .arg(relationships))},
    };
}

// The XML inside <sheetData> of `rows`, its texts added to `shared` (the
// <si> elements of the shared strings) or written inline.
QString sheetDataOf(const QList<QStringList> &rows, const WorkbookStyle &style, QStringList &shared)
{
    QString sheetData;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        sheetData += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            const QString &text = rows.at(r).at(c);
            // An empty text gets no cell at all. In the row "a", "", "b" the cells are A1 and C1
            // when references are written; without them, a reader that counts cells finds "b" in
            // the second place.
            if (text.isEmpty())
                continue;
            const QString reference = style.cellReferences
                ? QStringLiteral(" r=\"%1%2\"").arg(columnLetters(c)).arg(r + 1)
                : QString();
            if (isPlainNumber(text)) {
                sheetData += QStringLiteral("<c%1><v>%2</v></c>").arg(reference, text);
            } else if (style.sharedStrings) {
                // The size before the append is the index, from 0, of the string about to be
                // added. A text that occurs twice gets two entries, so the index never has to be
                // looked up.
                sheetData += QStringLiteral("<c%1 t=\"s\"><v>%2</v></c>")
                                 .arg(reference)
                                 .arg(shared.size());
                // Escaping turns "A & B" into "A &amp; B", which keeps the XML well formed, and
                // xml:space keeps the spaces at the ends of the text.
                shared.append(QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>")
                                  .arg(text.toHtmlEscaped()));
            } else {
                sheetData += QStringLiteral("<c%1 t=\"inlineStr\"><is><t>%2</t></is></c>")
                                 .arg(reference, text.toHtmlEscaped());
            }
        }
        sheetData += QStringLiteral("</row>");
    }
    return sheetData;
}

// The archive of a workbook of these sheets (a name in xl/worksheets/ and the
// XML inside its <sheetData>) and shared strings (the XML inside <sst>).
QByteArray workbookArchive(const QList<std::pair<QString, QString>> &sheetData,
                           const QString &sharedStrings)
{
    // With no shared string, as in a workbook of numbers only, the part is left out together with
    // its content type and relationship, so nothing refers to a missing part.
    const bool withSharedStrings = !sharedStrings.isEmpty();
    QStringList sheetParts;
    for (const auto &[name, data] : sheetData)
        sheetParts << name;
    QList<ZipMember> members = workbookParts(withSharedStrings, sheetParts);
    // The path has to match the one that workbookParts() declares for the same name.
    for (const auto &[name, data] : sheetData)
        members.append({QStringLiteral("xl/worksheets/") + name, part(worksheetPart(data))});
    if (withSharedStrings)
        members.append(
            {QStringLiteral("xl/sharedStrings.xml"),
             part(QStringLiteral("<sst xmlns=\"%1\">%2</sst>").arg(mainNamespace, sharedStrings))});
    return makeZip(members);
}

} // namespace

QByteArray makeZip(const QList<ZipMember> &members)
{
    QBuffer buffer;
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("cannot create a ZIP archive in memory");
    for (const ZipMember &member : members) {
        QuaZipNewInfo info(member.name);
        // A fixed date, so that the archive does not change with the time at which it is made.
        info.dateTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        QuaZipFile file(&zip);
        // A write that takes only some of the bytes counts as a failure too.
        if (!file.open(QIODevice::WriteOnly, info)
            || file.write(member.bytes) != member.bytes.size())
            throw std::runtime_error("cannot write a ZIP member");
        // Only one member can be open for writing in an archive, so this one is closed before the
        // next is opened.
        file.close();
    }
    // Closing writes the archive's directory, so the buffer is complete only after it.
    zip.close();
    return buffer.data();
}

QByteArray makeWorkbook(const QList<QStringList> &rows, const WorkbookStyle &style)
{
    QStringList shared;
    // A statement of its own, because it fills `shared`: inside the call below, the join could be
    // evaluated first and find the list empty.
    const QString sheetData = sheetDataOf(rows, style, shared);
    return makeWorkbookFromXml(sheetData, shared.join(QString()));
}

QByteArray makeWorkbookOfSheets(const QList<WorkbookSheet> &sheets)
{
    QStringList shared;
    QList<std::pair<QString, QString>> sheetData;
    // One list serves all the sheets, so the indexes run on: if the first sheet adds three
    // strings, the second starts at index 3.
    for (const WorkbookSheet &sheet : sheets)
        sheetData.append({sheet.part, sheetDataOf(sheet.rows, {}, shared)});
    return workbookArchive(sheetData, shared.join(QString()));
}

QByteArray makeWorkbookFromXml(const QString &sheetData, const QString &sharedStrings)
{
    // Both texts go in as they are, without escaping, so the caller has to match the indexes in
    // the cells to the strings.
    return workbookArchive({{QStringLiteral("sheet1.xml"), sheetData}}, sharedStrings);
}

} // namespace velmor::test
