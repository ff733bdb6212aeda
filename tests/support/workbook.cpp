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

QByteArray part(const QString &xml)
{
    return (xmlDeclaration + xml).toUtf8();
}

QString columnLetters(qsizetype column)
{
    QString letters;
    for (qsizetype n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return letters;
}

bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

// The parts that make the archive a workbook spreadsheet programs open.
QList<ZipMember> workbookParts(bool withSharedStrings)
{
    const QString sharedStringsType
        = QStringLiteral("<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                         "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    const QString sharedStringsRelationship
        = QStringLiteral("<Relationship Id=\"rId2\" Type=\"%1/sharedStrings\" "
                         "Target=\"sharedStrings.xml\"/>")
              .arg(relationshipTypes);
    return {
        {QStringLiteral("[Content_Types].xml"),
         part(QStringLiteral(
                  "<Types "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>%1</Types>")
                  .arg(withSharedStrings ? sharedStringsType : QString()))},
        {QStringLiteral("_rels/.rels"),
         part(QStringLiteral("<Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                             "relationships\"><Relationship Id=\"rId1\" "
                             "Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>"
                             "</Relationships>")
                  .arg(relationshipTypes))},
        {QStringLiteral("xl/workbook.xml"),
         part(QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets><sheet "
                             "name=\"Catalogue\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                             "</workbook>")
                  .arg(mainNamespace, relationshipTypes))},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         part(QStringLiteral("<Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                             "relationships\"><Relationship Id=\"rId1\" "
                             "Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/>%2"
                             "</Relationships>")
                  .arg(relationshipTypes,
                       withSharedStrings ? sharedStringsRelationship : QString()))},
    };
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
        info.dateTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info)
            || file.write(member.bytes) != member.bytes.size())
            throw std::runtime_error("cannot write a ZIP member");
        file.close();
    }
    zip.close();
    return buffer.data();
}

QByteArray makeWorkbook(const QList<QStringList> &rows, const WorkbookStyle &style)
{
    QStringList shared;
    QString sheetData;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        sheetData += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            const QString &text = rows.at(r).at(c);
            if (text.isEmpty())
                continue;
            const QString reference = style.cellReferences
                ? QStringLiteral(" r=\"%1%2\"").arg(columnLetters(c)).arg(r + 1)
                : QString();
            if (isPlainNumber(text)) {
                sheetData += QStringLiteral("<c%1><v>%2</v></c>").arg(reference, text);
            } else if (style.sharedStrings) {
                sheetData += QStringLiteral("<c%1 t=\"s\"><v>%2</v></c>")
                                 .arg(reference)
                                 .arg(shared.size());
                shared.append(QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>")
                                  .arg(text.toHtmlEscaped()));
            } else {
                sheetData += QStringLiteral("<c%1 t=\"inlineStr\"><is><t>%2</t></is></c>")
                                 .arg(reference, text.toHtmlEscaped());
            }
        }
        sheetData += QStringLiteral("</row>");
    }
    return makeWorkbookFromXml(sheetData, shared.join(QString()));
}

QByteArray makeWorkbookFromXml(const QString &sheetData, const QString &sharedStrings)
{
    const bool withSharedStrings = !sharedStrings.isEmpty();
    QList<ZipMember> members = workbookParts(withSharedStrings);
    members.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                    part(QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>%2</sheetData>"
                                        "</worksheet>")
                             .arg(mainNamespace, sheetData))});
    if (withSharedStrings)
        members.append(
            {QStringLiteral("xl/sharedStrings.xml"),
             part(QStringLiteral("<sst xmlns=\"%1\">%2</sst>").arg(mainNamespace, sharedStrings))});
    return makeZip(members);
}

} // namespace velmor::test
