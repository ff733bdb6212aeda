#include "workbook_reader.h"

#include "catalog_import.h"
#include "xml_scanner.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace velmor {

namespace {

// Decimal, as the program counts sizes. Far above any catalogue, far below
// what would exhaust the memory of the machine.
constexpr qint64 unpackedLimit = 200'000'000;
// Column XFD, the last one a spreadsheet can have.
constexpr int columnLimit = 16384;
// Cells of a sheet, empty ones up to each row's last cell included: a
// hundred times a large catalogue, some hundred megabytes in memory.
constexpr qsizetype cellLimit = 5'000'000;

CatalogImportError notAWorkbook()
{
    return CatalogImportError("le fichier n’est pas un classeur Excel (.xlsx) lisible");
}

CatalogImportError tooLarge()
{
    return CatalogImportError("le classeur dépasse 200 Mo une fois décompressé");
}

CatalogImportError tooManyCells()
{
    return CatalogImportError("le classeur dépasse 5 millions de cellules");
}

CatalogImportError damaged(const QString &member, qint64 line = 0)
{
    const QString where = line > 0 ? QStringLiteral("« %1 », ligne %2").arg(member).arg(line)
                                   : QStringLiteral("« %1 »").arg(member);
    return CatalogImportError(
        QStringLiteral("le classeur est endommagé (%1 illisible)").arg(where).toStdString());
}

// One XML part of a workbook: its name (for the error message) and its
// text, read a piece at a time; no text when the archive has no such member.
struct Part
{
    QString name;
    XmlScanner::Source text;
};

// A workbook's archive, opened in memory. Everything read from it counts
// against unpackedLimit, whatever the archive declares, so that a small file
// that unpacks to gigabytes is refused before it fills the memory.
class WorkbookArchive
{
public:
    explicit WorkbookArchive(const QByteArray &bytes)
        : m_zip(&m_buffer)
    {
        m_buffer.setData(bytes);
        if (!m_zip.open(QuaZip::mdUnzip))
            throw notAWorkbook();
        m_names = m_zip.getFileNameList();
        // The declared sizes refuse an honest bomb at once; the reading below
        // still counts every byte for an archive that lies about them.
        qint64 declared = 0;
        for (const QuaZipFileInfo64 &member : m_zip.getFileInfoList64())
            declared += qint64(qMin<quint64>(member.uncompressedSize, unpackedLimit + 1));
        if (declared > unpackedLimit)
            throw tooLarge();
    }

    const QStringList &names() const { return m_names; }

    // The member as text (UTF-8, malformed sequences replaced), unpacked as
    // it is read. One part is read at a time: the archive has one member open.
    Part part(const QString &name)
    {
        if (!m_names.contains(name))
            return {name, {}};
        auto member = std::make_shared<QuaZipFile>(&m_zip);
        if (!m_zip.setCurrentFile(name) || !member->open(QIODevice::ReadOnly))
            throw damaged(name);
        auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
        return {name, [this, name, member, decoder]() -> QString {
                    return decoder->decode(nextPiece(*member, name));
                }};
    }

private:
    // The next bytes of the open member; none at its end.
    QByteArray nextPiece(QuaZipFile &member, const QString &name)
    {
        QByteArray piece(256 * 1024, Qt::Uninitialized);
        const qint64 got = member.read(piece.data(), piece.size());
        if (got > 0) {
            m_unpacked += got;
            if (m_unpacked > unpackedLimit)
                throw tooLarge();
            piece.truncate(got);
            return piece;
        }
        if (member.isOpen())
            member.close();
        if (got < 0 || member.getZipError() != UNZ_OK)
            throw damaged(name);
        return {};
    }

    QBuffer m_buffer;
    QuaZip m_zip;
    QStringList m_names;
    qint64 m_unpacked = 0;
};

// Reads every element named `element` anywhere in the part with `read`, which
// starts at that element and must consume it. A part that is not well-formed
// XML (a broken character reference, a cut-off file) fails; an absent or
// empty part has nothing in it.
template<typename Read> void forEachElement(const Part &part, QStringView element, Read read)
{
    if (!part.text)
        return;
    XmlScanner xml(part.text);
    try {
        while (xml.nextStartElement()) {
            if (xml.name() == element)
                read(xml);
        }
    } catch (const XmlError &error) {
        throw damaged(part.name, error.line);
    }
}

// The member a relationship of xl/workbook.xml points to: its target, from
// the folder xl/ or from the root of the archive when it starts with "/".
QString workbookMember(const QString &target)
{
    return target.startsWith(u'/') ? QDir::cleanPath(target.sliced(1))
                                   : QDir::cleanPath(QStringLiteral("xl/") + target);
}

// The relationship id of the workbook's first sheet, in the order the
// workbook shows its sheets (which may not be that of their parts' names).
QString firstSheetId(const Part &workbook)
{
    QString id;
    forEachElement(workbook, u"sheet", [&](XmlScanner &xml) {
        if (id.isEmpty())
            id = xml.attribute(u"id");
        xml.skipCurrentElement();
    });
    return id;
}

// The target of the relationship `id` in xl/_rels/workbook.xml.rels.
QString relationshipTarget(const Part &relationships, const QString &id)
{
    QString target;
    forEachElement(relationships, u"Relationship", [&](XmlScanner &xml) {
        if (target.isEmpty() && xml.attribute(u"Id") == id)
            target = xml.attribute(u"Target");
        xml.skipCurrentElement();
    });
    return target;
}

// The first sheet of the workbook as xl/workbook.xml lists its sheets; for
// an archive that does not say, sheet1.xml, else the first sheet part in
// archive order.
QString sheetName(WorkbookArchive &archive)
{
    if (const QString id = firstSheetId(archive.part(QStringLiteral("xl/workbook.xml")));
        !id.isEmpty()) {
        const QString target
            = relationshipTarget(archive.part(QStringLiteral("xl/_rels/workbook.xml.rels")), id);
        if (!target.isEmpty())
            return workbookMember(target);
    }
    const QStringList &members = archive.names();
    const QString first = QStringLiteral("xl/worksheets/sheet1.xml");
    if (members.contains(first))
        return first;
    const auto sheet = std::find_if(members.begin(), members.end(), [](const QString &name) {
        return name.startsWith(QStringLiteral("xl/worksheets/sheet"))
            && name.endsWith(QStringLiteral(".xml"));
    });
    return sheet != members.end() ? *sheet : first;
}

// Excel's escapes of characters XML cannot hold in its texts: "_x000D_" is a
// carriage return, "_x005F_" the underscore that keeps a text such as
// "_x0041_" from reading as an escape ("_x005F_x0041_").
QString unescaped(const QString &text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    constexpr qsizetype escapeLength = 7; // _xHHHH_
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).sliced(i);
        const bool escape = rest.size() >= escapeLength && rest.startsWith(u"_x")
            && rest[escapeLength - 1] == u'_'
            && std::all_of(rest.begin() + 2, rest.begin() + escapeLength - 1, isHexDigit);
        if (escape) {
            result += QChar(char16_t(rest.sliced(2, 4).toUShort(nullptr, 16)));
            i += escapeLength - 1;
        } else {
            result += text[i];
        }
    }
    return result;
}

// A number cell's value as a plain decimal: "1E-3" is "0.001", "2.5E+2"
// "250". Other values stay as written.
QString plainNumber(const QString &value)
{
    if (!value.contains(u'E', Qt::CaseInsensitive))
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QString::number(number, 'f', QLocale::FloatingPointShortest) : value;
}

// At the start of an <si> or <is>: the text of its <t> elements, also those of
// its rich-text runs (<r>), in order. Phonetic guides (<rPh>) are a reading
// aid shown above the text, not part of it. Runs hold no runs: reading one
// level only keeps a file of runs nested a million deep from exhausting the
// stack.
QString runsText(XmlScanner &xml, bool insideRun = false)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t")
            text += unescaped(xml.readElementText());
        else if (xml.name() == u"r" && !insideRun)
            text += runsText(xml, true);
        else
            xml.skipCurrentElement();
    }
    return text;
}

// The shared texts of a workbook, kept as UTF-8 one after the other: a list
// of millions of short texts would weigh several times the part it comes from.
class SharedStrings
{
public:
    void append(const QString &text)
    {
        // Every shared text is that of a cell somewhere in the workbook.
        if (m_ends.size() >= cellLimit)
            throw tooManyCells();
        m_texts += text.toUtf8();
        // Replaced malformed bytes may make the texts longer than the part.
        if (m_texts.size() > unpackedLimit)
            throw tooLarge();
        m_ends.append(quint32(m_texts.size()));
    }

    // The text at `index` as a cell gives it ("12"); empty for an index the
    // list does not have.
    QString at(const QString &index) const
    {
        bool ok = false;
        const qsizetype at = index.trimmed().toLongLong(&ok);
        if (!ok || at < 0 || at >= m_ends.size())
            return {};
        const qsizetype start = at == 0 ? 0 : m_ends.at(at - 1);
        return QString::fromUtf8(m_texts.constData() + start, m_ends.at(at) - start);
    }

private:
    QByteArray m_texts;
    // Where each text ends in m_texts: the part is at most unpackedLimit bytes.
    QList<quint32> m_ends;
};

SharedStrings readSharedStrings(const Part &part)
{
    SharedStrings strings;
    forEachElement(part, u"si", [&](XmlScanner &xml) { strings.append(runsText(xml)); });
    return strings;
}

// The column of a cell reference such as "B12"; column A when the reference
// is missing or has another form (cells written without one all land there);
// none beyond the last column a spreadsheet can have.
std::optional<int> cellColumn(QStringView reference)
{
    const auto isLetter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype letters
        = std::find_if_not(reference.begin(), reference.end(), isLetter) - reference.begin();
    const QStringView digits = reference.sliced(letters);
    if (letters == 0 || digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return 0;
    return workbookColumn(reference.first(letters));
}

// At the start of a <c>: its text. Numbers are written out in full;
// booleans, errors and formula results are the stored value as written.
QString readCell(XmlScanner &xml, const SharedStrings &shared)
{
    const QString type = xml.attribute(u"t");
    QString value;
    QString inlineText;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v")
            value = xml.readElementText();
        else if (xml.name() == u"is")
            inlineText = runsText(xml);
        else
            xml.skipCurrentElement();
    }
    if (type == u"s")
        return shared.at(value);
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"str")
        return unescaped(value);
    if (type.isEmpty() || type == u"n")
        return plainNumber(value);
    return value;
}

// At the start of a <row>: its texts from column A to the last cell, empty
// where no cell is; a later cell of the same column replaces an earlier one.
QStringList readRow(XmlScanner &xml, const SharedStrings &shared)
{
    QStringList cells;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"c") {
            xml.skipCurrentElement();
            continue;
        }
        const std::optional<int> column = cellColumn(xml.attribute(u"r"));
        if (!column)
            xml.fail();
        const QString text = readCell(xml, shared);
        if (cells.size() <= *column)
            cells.resize(*column + 1);
        cells[*column] = text;
    }
    return cells;
}

void readSheet(const Part &part, const SharedStrings &shared, const TakeRow &take)
{
    qsizetype cells = 0;
    forEachElement(part, u"row", [&](XmlScanner &xml) {
        const QStringList row = readRow(xml, shared);
        // A row holds every column up to its last cell: a few bytes of XML
        // (one cell in column XFD) make thousands of cells in memory.
        cells += row.size();
        if (cells > cellLimit)
            throw tooManyCells();
        if (!row.isEmpty())
            take(row);
    });
}

} // namespace

std::optional<int> workbookColumn(QStringView letters)
{
    if (letters.isEmpty())
        return std::nullopt;
    int number = 0;
    for (const QChar letter : letters) {
        if (letter < u'A' || letter > u'Z')
            return std::nullopt;
        number = number * 26 + (letter.unicode() - u'A' + 1);
        if (number > columnLimit)
            return std::nullopt;
    }
    return number - 1;
}

void readWorkbook(const QByteArray &bytes, const TakeRow &take)
{
    WorkbookArchive archive(bytes);
    const SharedStrings shared
        = readSharedStrings(archive.part(QStringLiteral("xl/sharedStrings.xml")));
    readSheet(archive.part(sheetName(archive)), shared, take);
}

} // namespace velmor
