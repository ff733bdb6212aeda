/*
 * Checks a catalogue import from file bytes to stored products: delimited text and .xlsx workbooks
 * become rows of strings, rows become articles, and articles are written to the products table.
 * The reading tests call CatalogImport directly, one stage at a time or through parse, and compare
 * whole rows or one-line renderings of articles. The storing tests go through saved(), which
 * blocks on the asynchronous store, then read the table back with stored(). Archives with
 * oversized or false contents are built in memory by the helpers at the top. The storing tests
 * share the AppDb, Settings and Clock singletons, so each creates a TempStore first, and cleanup()
 * releases the clock after every test.
 */
#include "await.h"
#include "catalog_import.h"
#include "catalog_store.h"
#include "clock.h"
#include "db.h"
#include "settings.h"
#include "temp_store.h"
#include "test_main.h"
#include "workbook.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <qcorotask.h>

#include <exception>
#include <functional>

using namespace velmor;
using namespace velmor::test;

using Rows = CatalogImport::Rows;

namespace {

// The currency handed to the import for rows that name none. Most sample cells use EUR or USD
// instead, so XOF in a result usually shows that this fallback was taken.
const QString noCurrency = QStringLiteral("XOF");
// The settings key under which a maker import leaves its time. Own imports and failed imports must
// leave its value as it was.
const QString lastMakerImport = QStringLiteral("catalog_last_sync_local");

// An article as one line, so that a failed comparison shows what differs.
QString line(const Product &product)
{
    // The order is name, reference, category, unit, price, currency, and an empty field still
    // leaves its bar: "Vis|||pce|1|XOF". QString::number keeps six significant digits, so 1250.5
    // prints whole but prices differing only beyond that would compare equal. The remote id is not
    // part of the line.
    return QStringList {product.name,
                        product.reference,
                        product.category,
                        product.unit,
                        QString::number(product.price),
                        product.currency}
        .join(u'|');
}

QStringList lines(const QList<Product> &products)
{
    // Keeps the order of the list, so comparing the result also checks the order of the articles.
    QStringList result;
    for (const Product &product : products)
        result << line(product);
    return result;
}

// Leaves the unit and remote id as a new Product has them; the expected lines show the unit as
// "pce". The currency is EUR, distinct from the fallback XOF and from the USD seen on a row
// inserted without one.
Product article(const QString &name, const QString &reference, double price,
                const QString &category = {})
{
    Product product;
    product.name = name;
    product.reference = reference;
    product.category = category;
    product.price = price;
    product.currency = QStringLiteral("EUR");
    return product;
}

// Stores the articles as the program does, on a worker, and waits for it;
// throws what the store threw (an exception out of an awaited task would
// fail the test).
int saved(const QList<Product> &products, bool fromMaker)
{
    // Declared outside the coroutine so that it outlives it. The lambda captures by reference,
    // which holds because the closure and the arguments live until the full expression ends, after
    // the wait is over.
    std::exception_ptr failure;
    const int count = test::await([&]() -> QCoro::Task<int> {
        try {
            co_return co_await saveArticles(products, fromMaker);
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached only after a failure. The value completes the task and is never seen by the
        // caller, because the exception is thrown again below.
        co_return 0;
    }());
    // Thrown from the caller's own stack once the task has ended, so a test can catch it with
    // QVERIFY_THROWS_EXCEPTION.
    if (failure)
        std::rethrow_exception(failure);
    return count;
}

// The stored articles of one kind, by id.
QStringList stored(bool maker)
{
    // A null remote_id is what marks an article as the user's own; the maker's articles carry one.
    const QString where
        = maker ? QStringLiteral("remote_id IS NOT NULL") : QStringLiteral("remote_id IS NULL");
    QStringList result;
    // Sorting by id makes the order predictable: a row updated in place keeps its position, and a
    // newly inserted one normally comes after it.
    for (const ColumnMap &row : AppDb::instance().query(
             QStringLiteral("SELECT * FROM products WHERE %1 ORDER BY id").arg(where))) {
        const Product product = Product::fromMap(row);
        // Maker lines start with the remote id, as in "XL:C1=Câble bis|c1||pce|6|EUR", so a test
        // also checks the identity given to the article. Own lines have no prefix.
        result << (maker ? product.remoteId.value_or(QString()) + u'=' : QString()) + line(product);
    }
    return result;
}

QStringList storedMaker()
{
    return stored(true);
}

QStringList storedOwn()
{
    return stored(false);
}

QByteArray catalogueFixture(const QString &name)
{
    // VELMOR_FIXTURES_DIR has to be a string literal macro, since it is joined to the next literal
    // before compilation proper.
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/catalog/") + name);
    // qFatal ends the whole test program: a missing fixture is a broken setup, not a failed
    // comparison.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A workbook whose shared strings part (texts of a thousand characters),
// written at the fastest compression, unpacks to more than the import
// accepts. The sheet itself is small and valid, so only a limit on what is
// unpacked refuses it.
QByteArray workbookUnpackingTo(qint64 sharedStringsSize)
{
    QBuffer buffer;
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    // Writes one complete member: open, fill, close. An archive being written has one open member
    // at a time, so each must be closed before the next is started.
    const auto write = [&](const QString &name, const std::function<void(QuaZipFile &)> &body) {
        QuaZipFile member(&zip);
        // The arguments after the name are no password, no CRC given in advance, the deflate
        // method and level 1. In this mode QuaZip compresses the data and computes the CRC and
        // sizes itself.
        member.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1);
        body(member);
        member.close();
    };
    write(QStringLiteral("xl/worksheets/sheet1.xml"), [](QuaZipFile &member) {
        // The only cell points at shared string 0, so the sheet depends on the large part written
        // next.
        member.write("<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                     "</sheetData></worksheet>");
    });
    write(QStringLiteral("xl/sharedStrings.xml"), [&](QuaZipFile &member) {
        member.write("<sst>");
        const QByteArray text = "<si><t>" + QByteArray(1000, 'a') + "</t></si>";
        // One entry is 7 + 1000 + 9 = 1016 bytes, and 1048576 / 1016 gives 1032 whole entries, so
        // a chunk is 1048512 bytes. Whole entries keep the XML well formed wherever the loop
        // stops.
        const QByteArray chunk = text.repeated((1 << 20) / text.size());
        // Stops at the first chunk that reaches the size, so the part is never shorter than asked
        // and exceeds it by less than a chunk plus the tags. For 201000000 that is 192 chunks, or
        // 201314304 bytes.
        for (qint64 written = 0; written < sharedStringsSize; written += chunk.size())
            member.write(chunk);
        member.write("</sst>");
    });
    // Closing writes the central directory. Until then the buffer holds no archive that can be
    // opened, so its data is taken only afterwards.
    zip.close();
    return buffer.data();
}

// The same workbook with the big part's sizes declared as a few bytes: its
// compressed bytes copied as they are, under a false uncompressed size.
QByteArray workbookLyingAboutItsSize()
{
    QBuffer honestBuffer;
    // 250 million bytes is well over the 200 MB limit, so the small size declared below
    // contradicts the contents by a wide margin.
    honestBuffer.setData(workbookUnpackingTo(250'000'000));
    QuaZip honest(&honestBuffer);
    honest.open(QuaZip::mdUnzip);

    QBuffer buffer;
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const QString &name : honest.getFileNameList()) {
        honest.setCurrentFile(name);
        QuaZipFile source(&honest);
        int method = 0;
        // The last argument opens the member raw: readAll returns the deflated bytes untouched,
        // and method receives the compression method, which the copy must declare again.
        source.open(QIODevice::ReadOnly, &method, nullptr, true);
        const QByteArray compressed = source.readAll();
        // The true CRC and size are read while this member is still the current one. The CRC is
        // passed on unchanged, so the size is the only false statement in the copy.
        QuaZipFileInfo64 info;
        source.getFileInfo(&info);
        source.close();
        QuaZipNewInfo declared(name);
        // Only the shared strings get the false size of 100 bytes; the sheet keeps its true size
        // and remains readable.
        declared.uncompressedSize = name.endsWith(QStringLiteral("sharedStrings.xml"))
            ? 100
            : ulong(info.uncompressedSize);
        QuaZipFile copy(&zip);
        // Raw again, so the bytes are stored as given, and the CRC and uncompressed size come from
        // the arguments instead of being computed. Without raw mode the data would be deflated a
        // second time and the sizes would be true.
        copy.open(QIODevice::WriteOnly, declared, nullptr, info.crc, method, 1, true);
        copy.write(compressed);
        copy.close();
    }
    zip.close();
    return buffer.data();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table of
// rows that the slot of the same name is run with. The column names and types given to addColumn
// must match those in QFETCH.
class TestCatalogImport : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and every data row, even a failed one, so a fixed time never leaks
    // into the next test.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void readsDelimitedText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");

        // The first line holds two semicolons and two commas. Ties go to the semicolon, which
        // keeps "2,5" in the second row a single decimal number.
        QTest::newRow("semicolons and commas tie: semicolon")
            << QByteArray("a;b,c,d;e\n1;2,5;3") << Rows {{"a", "b,c,d", "e"}, {"1", "2,5", "3"}};
        QTest::newRow("more commas") << QByteArray("a,b,c;d\n") << Rows {{"a", "b", "c;d"}};
        // One tab against one comma: the comma wins, so the tab stays inside the first field.
        QTest::newRow("commas and tabs tie: comma")
            << QByteArray("a\tb,c\n") << Rows {{"a\tb", "c"}};
        QTest::newRow("tabs") << QByteArray("a\tb\tc,d") << Rows {{"a", "b", "c,d"}};
        // The first line has no candidate to count, so the semicolon is assumed and still splits
        // the second line.
        QTest::newRow("no delimiter: semicolon")
            << QByteArray("Câble\r\n1;2") << Rows {{"Câble"}, {"1", "2"}};
        // The second line has three commas, but the choice was made on the first line and holds
        // for the whole text.
        QTest::newRow("delimiter from the first line only")
            << QByteArray("a;b\r\nc,d,e,f") << Rows {{"a", "b"}, {"c,d,e,f"}};
        // Inside quotes the delimiter and the line break are data, the CRLF is kept unchanged, and
        // two quotes in a row stand for one.
        QTest::newRow("quoted delimiter, line break and doubled quotes")
            << QByteArray("\"Câble \"\"2,5\"\"; rouge\";\"ligne 1\r\nligne 2\";x\n")
            << Rows {{"Câble \"2,5\"; rouge", "ligne 1\r\nligne 2", "x"}};
        // A quote opens a quoted field only as its first character, so the semicolon between these
        // two quotes still separates fields.
        QTest::newRow("a quote inside a field is a character")
            << QByteArray("ab\"c;d\"e;f") << Rows {{"ab\"c", "d\"e", "f"}};
        QTest::newRow("inch marks at the end of fields")
            << QByteArray("Coude 3/4\";Plomberie\r\nTé 1\";2\r\n")
            << Rows {{"Coude 3/4\"", "Plomberie"}, {"Té 1\"", "2"}};
        // The second quote closes the quoted part a;b, and the rest, c"d, is added literally,
        // giving a;bc"d. The field then runs on to the next semicolon.
        QTest::newRow("a quote after a quoted field is a character")
            << QByteArray("\"a;b\"c\"d;e") << Rows {{"a;bc\"d", "e"}};
        QTest::newRow("empty quoted field") << QByteArray("\"\";b") << Rows {{"", "b"}};
        QTest::newRow("CR, LF and CRLF line breaks")
            << QByteArray("a\rb\nc\r\nd") << Rows {{"a"}, {"b"}, {"c"}, {"d"}};
        QTest::newRow("no empty row after the last line break")
            << QByteArray("a;b\r\n") << Rows {{"a", "b"}};
        // The result is a row with one empty string, not a row without fields. A line break at the
        // very end adds no such row.
        QTest::newRow("an empty line inside gives one empty field")
            << QByteArray("a\n\nb") << Rows {{"a"}, {""}, {"b"}};
        QTest::newRow("trailing delimiter keeps its empty field")
            << QByteArray("a;\n") << Rows {{"a", ""}};
        QTest::newRow("nothing") << QByteArray() << Rows {};
        // The literal is split after \xBF because the D that follows is a hexadecimal digit and
        // would be taken into the escape.
        QTest::newRow("byte order mark dropped") << QByteArray("\xEF\xBB\xBF"
                                                               "Désignation;Prix")
                                                 << Rows {{"Désignation", "Prix"}};
        QTest::newRow("UTF-8 kept") << QByteArray("Pièce;Cœur;5 €;l’armée;…")
                                    << Rows {{"Pièce", "Cœur", "5 €", "l’armée", "…"}};
        // \xE8 followed by "c" is not a valid UTF-8 sequence, so the whole text is read as
        // Windows-1252. There 0x80 is the euro sign and 0x92 the typographic apostrophe, which
        // Latin-1 would turn into control characters.
        QTest::newRow("not UTF-8: Windows-1252")
            << QByteArray("Pi\xE8"
                          "ce;C\x9C"
                          "ur;5 \x80;l\x92"
                          "arm\xE9"
                          "e;\x85;\xC7\xE0")
            << Rows {{"Pièce", "Cœur", "5 €", "l’armée", "…", "Çà"}};
        // The five bytes without a character in Windows-1252 become the code points of the same
        // number instead of being dropped or replaced. The é shows that the rest of the text still
        // decodes.
        QTest::newRow("bytes Windows-1252 leaves undefined")
            << QByteArray("\x81;\x8D;\x8F;\x90;\x9D;\xE9")
            << Rows {{"\u0081", "\u008D", "\u008F", "\u0090", "\u009D", "é"}};
    }

    void readsDelimitedText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        QCOMPARE(CatalogImport::readCsv(bytes), rows);
    }

    void readsWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");

        // The angle brackets and ampersand in the name must survive being escaped in the XML and
        // read back.
        const Rows table = {{"Désignation", "Prix", "Unité"}, {"Câble <2,5> & fils", "12.5", "m"}};
        QTest::newRow("shared strings") << makeWorkbook(table) << table;
        QTest::newRow("inline strings") << makeWorkbook(table, {.sharedStrings = false}) << table;
        // A cell without a reference goes to column A, so the three cells of a row overwrite each
        // other and only the last text is left.
        QTest::newRow("without references: column A, the last cell wins")
            << makeWorkbook(table, {.cellReferences = false}) << Rows {{"Unité"}, {"m"}};
        // Cells are placed by the letters of their reference, not by their order, and gaps are
        // filled with empty strings. AB is column 26 + 2 = 28, so 27 blanks precede x. The row
        // number 7 adds no blank rows.
        QTest::newRow("gaps and far columns")
            << makeWorkbookFromXml(
                   QStringLiteral("<row><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>"
                                  "<row><c r=\"AB7\" t=\"inlineStr\"><is><t>x</t></is></c></row>"))
            << Rows {{"1", "", "3"}, QStringList(27, QString()) << "x"};
        // A row element without cells gives no row at all, while an empty cell in column B gives a
        // row of two empty strings.
        QTest::newRow("rows without cells skipped")
            << makeWorkbookFromXml(QStringLiteral("<row r=\"1\"/><row r=\"2\"></row>"
                                                  "<row r=\"3\"><c r=\"B3\" s=\"1\"/></row>"
                                                  "<row r=\"4\"><c r=\"A4\"><v>7</v></c></row>"))
            << Rows {{"", ""}, {"7"}};
        // The text runs of one string are joined in order, and the text inside rPh, a reading aid
        // for Japanese, is left out.
        QTest::newRow("rich text and phonetic guides")
            << makeWorkbookFromXml(
                   QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                  "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                                  "<c r=\"C1\" t=\"inlineStr\"><is><r><t>Disjoncteur </t></r>"
                                  "<r><rPr><i/></rPr><t>20 A</t></r></is></c></row>"),
                   QStringLiteral("<si><r><rPr><b/></rPr><t xml:space=\"preserve\">Câble </t>"
                                  "</r><r><t>rigide</t></r><r><t/></r></si>"
                                  "<si><t>Lampe</t><rPh sb=\"0\" eb=\"1\"><t>らんぷ</t></rPh>"
                                  "<phoneticPr fontId=\"1\"/></si>"))
            << Rows {{"Câble rigide", "Lampe", "Disjoncteur 20 A"}};
        // Nested 200000 deep, enough to exhaust the stack of a reader that called itself once per
        // open element.
        const QString deepRuns
            = QStringLiteral("<r>").repeated(200'000) + QStringLiteral("</r>").repeated(200'000);
        // Text counts directly under si or in a run directly under it. The b sits in a run within
        // a run and is ignored, while a and c are joined into "ac", which also shows that reading
        // resumes properly after the deep nesting.
        QTest::newRow("runs inside runs are not text") << makeWorkbookFromXml(
            QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
            QStringLiteral("<si><r><t>a</t><r><t>b</t></r></r>%1<t>c</t></si>").arg(deepRuns))
                                                       << Rows {{"ac"}};
        // The empty entry takes number 0. If it were skipped, every later number would point one
        // string too far and number 1 would find nothing.
        QTest::newRow("empty shared strings count")
            << makeWorkbookFromXml(QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>1</v></c></row>"),
                                   QStringLiteral("<si/><si><t>b</t></si>"))
            << Rows {{"b"}};
        // The numbers are in turn past the end, not numeric, absent and negative. Each gives an
        // empty cell without refusing the workbook, and the valid 0 after them still finds its
        // string.
        QTest::newRow("bad shared string numbers read as empty")
            << makeWorkbookFromXml(QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>5</v></c>"
                                                  "<c r=\"B1\" t=\"s\"><v>x</v></c>"
                                                  "<c r=\"C1\" t=\"s\"/>"
                                                  "<c r=\"D1\" t=\"s\"><v>-1</v></c>"
                                                  "<c r=\"E1\" t=\"s\"><v>0</v></c></row>"),
                                   QStringLiteral("<si><t>a</t></si>"))
            << Rows {{"", "", "", "", "a"}};
        // References are decoded once: "&amp;lt;" gives the text "&lt;" and not "<", and
        // "&#x26;amp;" gives "&amp;".
        QTest::newRow("character references") << makeWorkbookFromXml(
            QStringLiteral("<row><c r=\"A1\" t=\"inlineStr\"><is><t>R&#xE9;f&#233;rence "
                           "&amp;lt; &#x26;amp; &quot;&apos;&gt;</t></is></c></row>"))
                                              << Rows {{"Référence &lt; &amp; \"'>"}};
        // A formula cell yields its stored value, never the formula text, so a formula without a
        // value reads as empty. Booleans and errors keep the raw content of their v element.
        QTest::newRow("numbers, booleans, formulas, errors")
            << makeWorkbookFromXml(QStringLiteral(
                   "<row><c r=\"A1\"><v>1250.5</v></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
                   "<c r=\"C1\" t=\"str\"><f>A1&amp;\"x\"</f><v>1250.5x</v></c>"
                   "<c r=\"D1\" t=\"e\"><v>#N/A</v></c><c r=\"E1\"><f>1+1</f></c></row>"))
            << Rows {{"1250.5", "1", "1250.5x", "#N/A", ""}};
        // Lower-case letters and dollar signs are not recognised as references. Both cells fall
        // back to column A, where the second replaces the first.
        QTest::newRow("references of another form: column A")
            << makeWorkbookFromXml(QStringLiteral("<row><c r=\"b2\"><v>1</v></c>"
                                                  "<c r=\"$C$2\"><v>2</v></c></row>"))
            << Rows {{"2"}};
        // Elements are recognised by their local name whatever the prefix, and the "<" inside
        // CDATA is text.
        QTest::newRow("prefixed elements and CDATA") << makeWorkbookFromXml(
            QStringLiteral("<x:row xmlns:x=\"urn:x\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>"
                           "<![CDATA[a<b]]></x:t></x:is></x:c></x:row>"))
                                                     << Rows {{"", "a<b"}};
        // With no workbook.xml to give an order, sheet3.xml is read because it is listed ahead of
        // sheet2.xml, not for its number. The .rels member before it must not be mistaken for a
        // sheet.
        QTest::newRow("another sheet when there is no sheet1")
            << makeZip({{QStringLiteral("xl/worksheets/_rels/sheet3.xml.rels"), "<x/>"},
                        {QStringLiteral("xl/worksheets/sheet3.xml"),
                         "<worksheet><sheetData><row><c><v>3</v></c></row></sheetData>"
                         "</worksheet>"},
                        {QStringLiteral("xl/worksheets/sheet2.xml"),
                         "<worksheet><sheetData><row><c><v>2</v></c></row></sheetData>"
                         "</worksheet>"}})
            << Rows {{"3"}};
        // The row inside the comment must not appear in the result, and the ">" inside the quoted
        // attribute must not end the tag.
        QTest::newRow("comments, processing instructions, single quotes")
            << makeWorkbookFromXml(QStringLiteral(
                   "<!-- <row><c><v>0</v></c></row> --><row><?note x?><c r='B1' t='inlineStr' "
                   "note=\"a>b\"><is><t>1 &gt; 0</t></is></c></row>"))
            << Rows {{"", "1 > 0"}};
        // A readable archive without any sheet gives no rows and no error, unlike bytes that are
        // not an archive.
        QTest::newRow("no sheet") << makeZip({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}})
                                  << Rows {};
        // Number cells are rewritten in plain decimal form, so 2.5E+2 becomes "250". The last cell
        // is text and keeps its "2E3", which may well be an article reference.
        QTest::newRow("numbers in exponent form")
            << makeWorkbookFromXml(QStringLiteral(
                   "<row><c r=\"A1\"><v>1E-3</v></c><c r=\"B1\"><v>2.5E+2</v></c>"
                   "<c r=\"C1\" t=\"n\"><v>-1.5e-7</v></c><c r=\"D1\"><v>1.2505E3</v></c>"
                   "<c r=\"E1\" t=\"inlineStr\"><is><t>2E3</t></is></c></row>"))
            << Rows {{"0.001", "250", "-0.00000015", "1250.5", "2E3"}};
        // _xHHHH_ stands for one character, and _x005F_ for an underscore. The underscore it
        // produces is not examined again, so "_x005F_x0041_" ends as "_x0041_" and not "A". Forms
        // with two digits, a capital X or a G are ordinary text. Shared, inline and formula texts
        // are all decoded.
        QTest::newRow("Excel's escapes in texts")
            << makeWorkbookFromXml(
                   QStringLiteral(
                       "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><r><t>Pi_x00e8_ce</t></r>"
                       "<r><t>_x0009_A</t></r></is></c>"
                       "<c r=\"D1\" t=\"str\"><f>A1</f><v>x_x000A_y</v></c></row>"),
                   QStringLiteral("<si><t>Ligne 1_x000D__x000A_Ligne 2</t></si>"
                                  "<si><t>_x005F_x0041_ _x41_ _X0041_ _x004G_</t></si>"))
            << Rows {{"Ligne 1\r\nLigne 2", "_x0041_ _x41_ _X0041_ _x004G_", "Pièce\tA", "x\ny"}};
        QTest::newRow("first sheet in the workbook's order, not sheet1.xml")
            << makeWorkbookOfSheets({{QStringLiteral("sheet3.xml"), {{"Tarif 2026"}}},
                                     {QStringLiteral("sheet1.xml"), {{"Tarif 2025"}}},
                                     {QStringLiteral("sheet2.xml"), {{"Notes"}}}})
            << Rows {{"Tarif 2026"}};
        // Used both as the namespace of r:id and as the start of the relationship type, where
        // "/worksheet" is added to it.
        const QByteArray relationshipTypes
            = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        // The first sheet element names rId7, whose target starts with a slash and is therefore
        // counted from the archive root: xl/worksheets/prix.xml, value 2. The lower sheetId and
        // the name sheet1.xml both point to the other sheet and must not matter.
        QTest::newRow("first sheet at a target from the root")
            << makeZip({{QStringLiteral("xl/workbook.xml"),
                         "<workbook xmlns:r=\"" + relationshipTypes
                             + "\"><sheets><sheet name=\"Prix\" sheetId=\"2\" r:id=\"rId7\"/>"
                               "<sheet name=\"Ancien\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "</sheets></workbook>"},
                        {QStringLiteral("xl/_rels/workbook.xml.rels"),
                         "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationshipTypes
                             + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                               "<Relationship Id=\"rId7\" Type=\""
                             + relationshipTypes
                             + "/worksheet\" Target=\"/xl/worksheets/prix.xml\"/>"
                               "</Relationships>"},
                        {QStringLiteral("xl/worksheets/sheet1.xml"),
                         "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData>"
                         "</worksheet>"},
                        {QStringLiteral("xl/worksheets/prix.xml"),
                         "<worksheet><sheetData><row><c><v>2</v></c></row></sheetData>"
                         "</worksheet>"}})
            << Rows {{"2"}};
    }

    void readsWorkbooks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        QCOMPARE(CatalogImport::readXlsx(bytes), rows);
    }

    void refusesUnreadableWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        // The messages are compared character by character, including the typographic apostrophe
        // and quotation marks.
        const QString notAWorkbook
            = QStringLiteral("le fichier n’est pas un classeur Excel (.xlsx) lisible");
        const QString tooLarge = QStringLiteral("le classeur dépasse 200 Mo une fois décompressé");
        QTest::newRow("delimited text") << QByteArray("Désignation;Prix\nCâble;3") << notAWorkbook;
        QTest::newRow("nothing") << QByteArray() << notAWorkbook;
        // A zip keeps its directory at the end, so the first 200 bytes alone cannot be opened.
        QTest::newRow("cut short") << makeWorkbook({{"a"}}).first(200) << notAWorkbook;
        // Without an x the reference is decimal, so the "a" makes it invalid. The fault is
        // reported against the shared strings part, not the sheet that uses it.
        QTest::newRow("decimal reference with hexadecimal letters")
            << makeWorkbookFromXml(QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                                   QStringLiteral("<si><t>&#12a;</t></si>"))
            << QStringLiteral(
                   "le classeur est endommagé (« xl/sharedStrings.xml », ligne 2 illisible)");
        const QString brokenSheet = QStringLiteral(
            "le classeur est endommagé (« xl/worksheets/sheet1.xml », ligne 2 illisible)");
        const QList<std::pair<const char *, QString>> brokenSheets = {
            {"undeclared entity", "<row><c t=\"inlineStr\"><is><t>a&nbsp;b</t></is></c></row>"},
            {"reference without semicolon",
             "<row><c t=\"inlineStr\"><is><t>a &amp b</t></is></c></row>"},
            {"reference beyond Unicode",
             "<row><c t=\"inlineStr\"><is><t>&#x110000;</t></is></c></row>"},
            {"empty reference", "<row><c t=\"inlineStr\"><is><t>&#x;</t></is></c></row>"},
            {"element left open", "<row><c r=\"A1\"><v>1</v></row>"},
            {"unquoted attribute", "<row><c r=A1><v>1</v></c></row>"},
            {"comment left open", "<row><!-- <c r=\"A1\"><v>1</v></c></row>"},
            {"column beyond XFD", "<row><c r=\"XFE1\"><v>1</v></c></row>"},
            {"a text longer than a reader holds",
             "<row><c t=\"inlineStr\"><is><t>" + QString(3 << 20, u'a') + "</t></is></c></row>"},
        };
        for (const auto &[name, sheetData] : brokenSheets)
            QTest::newRow(name) << makeWorkbookFromXml(sheetData) << brokenSheet;
        QTest::newRow("document type declaration")
            << makeZip({{QStringLiteral("xl/worksheets/sheet1.xml"),
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE worksheet [<!ENTITY a \"b\">]>"
                         "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&a;</t></is></c>"
                         "</row></sheetData></worksheet>"}})
            << brokenSheet;
        // Each row has one cell in column 16384, and the blanks before it count too: 305 rows make
        // 4997120 cells and 306 make 5013504, so the limit is passed well before row 400.
        QString farCells;
        for (int row = 1; row <= 400; ++row)
            farCells += QStringLiteral("<row><c r=\"XFD%1\"><v>1</v></c></row>").arg(row);
        QTest::newRow("a few bytes making millions of cells")
            << makeWorkbookFromXml(farCells)
            << QStringLiteral("le classeur dépasse 5 millions de cellules");
        // The size declared is true here and just over the limit, so the refusal gives the size as
        // its reason.
        QTest::newRow("unpacks past 200 MB") << workbookUnpackingTo(201'000'000) << tooLarge;
        // The contents do not match the 100 bytes declared, so the part is called damaged rather
        // than too large. The message has no line number, unlike the one for faulty XML.
        QTest::newRow("lies about its unpacked size")
            << workbookLyingAboutItsSize()
            << QStringLiteral("le classeur est endommagé (« xl/sharedStrings.xml » illisible)");
    }

    void refusesUnreadableWorkbooks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            CatalogImport::parse(bytes, QStringLiteral("catalogue.xlsx"), noCurrency);
            // Without this the test would pass silently when nothing is thrown. An exception of
            // another type is not caught here and fails the test as well.
            QFAIL("the workbook was read");
        } catch (const CatalogImportError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    // The articles of a sheet, and the rows it read: every row under the
    // header that holds any text, those without a designation left out.
    void readsColumnsByHeaderOrPosition_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("articles");
        QTest::addColumn<int>("rowsRead");
        QTest::addColumn<int>("rowsSkipped");

        // Blanks around and inside the cells are dealt with: " 1 250,50 " gives 1250.5. There is
        // no currency column, so the fallback XOF applies.
        QTest::newRow("named columns in any order")
            << Rows {{"Prix", "Désignation", "Unité"}, {" 1 250,50 ", " Câble 3G2,5 ", "m"}}
            << QStringList {"Câble 3G2,5|||m|1250.5|XOF"} << 1 << 0;
        // An empty unit becomes "pce", a lower-case currency is put in capitals, and the unknown
        // column Stock is ignored.
        QTest::newRow("every header form")
            << Rows {{"LIBELLÉ", "Code article", "Famille", "U", "P.U.", "Monnaie", "Stock"},
                     {"Lampe", "L-1", "Éclairage", "", "3", "eur", "12"}}
            << QStringList {"Lampe|L-1|Éclairage|pce|3|EUR"} << 1 << 0;
        // No cell of the first row is a known header, so it is an article itself. The positions
        // are name, reference, category, unit, price and currency, and a seventh cell is ignored.
        QTest::newRow("by position, first row included")
            << Rows {{"Câble", "C1", "Élec", "m", "2,5", "usd", "ignoré"}, {"Lampe"}}
            << QStringList {"Câble|C1|Élec|m|2.5|USD", "Lampe|||pce|0|XOF"} << 2 << 0;
        // Read by position like any article: "Price" holds no number and gives 0, and "Currency"
        // is taken as a currency and capitalised.
        QTest::newRow("English headers are not recognised")
            << Rows {{"Name", "Reference", "Category", "Unit", "Price", "Currency"}}
            << QStringList {"Name|Reference|Category|Unit|0|CURRENCY"} << 1 << 0;
        // Two headers match the price, and the left one gives 10, not 8. "Unit price" is taken as
        // a unit column, hence kg.
        QTest::newRow("the left column of a field wins")
            << Rows {{"Désignation", "Prix public", "Prix remisé", "Unit price"},
                     {"Lampe", "10", "8", "kg"}}
            << QStringList {"Lampe|||kg|10|XOF"} << 1 << 0;
        // R1, R2 and R3 hold text and count as read, the first two also as skipped. The row
        // without cells counts as neither.
        QTest::newRow("rows without a name skipped, short rows empty")
            << Rows {{"Référence", "Désignation", "Prix"}, {"R1", "  "}, {"R2"}, {}, {"R3", "Vis"}}
            << QStringList {"Vis|R3||pce|0|XOF"} << 3 << 2;
        QTest::newRow("blank rows are not read")
            << Rows {{"Désignation", "Prix"}, {"", " "}, {"Vis", "1"}, {" \t"}, {"", "", ""}}
            << QStringList {"Vis|||pce|1|XOF"} << 1 << 0;
        // Known headers alone are not enough: without a designation column the first row is
        // treated as data, so "Référence" becomes the name of an article.
        QTest::newRow("a header without a name column reads by position")
            << Rows {{"Référence", "Prix"}, {"R1", "3"}}
            << QStringList {"Référence|Prix||pce|0|XOF", "R1|3||pce|0|XOF"} << 2 << 0;
        QTest::newRow("no rows") << Rows {} << QStringList {} << 0 << 0;
    }

    void readsColumnsByHeaderOrPosition()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, articles);
        QFETCH(int, rowsRead);
        QFETCH(int, rowsSkipped);
        const CatalogImport::Articles read = CatalogImport::toProducts(rows, noCurrency);
        QCOMPARE(lines(read.products), articles);
        QCOMPARE(read.rowsRead, rowsRead);
        QCOMPARE(read.rowsSkipped, rowsSkipped);
    }

    // A sheet past the bound is refused as soon as the reading passes it:
    // the rows after it are never read. Rows of articles count, those
    // without a designation too; the header and blank rows do not.
    void refusesFilesPastTheArticleBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("rowsRead"); // -1: refused

        const Rows three = {{"Désignation", "Prix"}, {"A", "1"}, {"B", "2"}, {"C", "3"}};
        const Rows four = three + Rows {{"D", "4"}};
        // The header is not counted, so four rows of cells make exactly the three articles
        // allowed.
        QTest::newRow("workbook at the bound") << makeWorkbook(three) << "c.xlsx" << 3;
        QTest::newRow("workbook past it") << makeWorkbook(four) << "c.xlsx" << -1;
        // The empty line and the line holding only a semicolon are blank rows, so the count stays
        // at three.
        QTest::newRow("CSV at the bound")
            << QByteArray("Désignation;Prix\nA;1\n\n;\nB;2\nC;3\n") << "c.csv" << 3;
        QTest::newRow("CSV past it, without a header")
            << QByteArray("A\nB\nC\nD\n") << "c.csv" << -1;
        // The row ";2" has a price but no name. It still makes the fourth row, although only three
        // articles would come of it.
        QTest::newRow("a row without a designation counts")
            << QByteArray("Désignation;Prix\nA;1\n;2\nB;3\nC;4\n") << "c.csv" << -1;
        // The fourth row passes the bound before the unclosed cell in the fifth is reached.
        // Reading on would report a damaged workbook, which is not the error caught in the test.
        QTest::newRow("a broken sheet after the bound is not read")
            << makeWorkbookFromXml(QStringLiteral("<row><c t=\"inlineStr\"><is><t>a</t></is></c></row>")
                                       .repeated(4)
                                   + QStringLiteral("<row><c r=\"A5\"><v>1</v></row>"))
            << "c.xlsx" << -1;
    }

    void refusesFilesPastTheArticleBound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(int, rowsRead);
        constexpr int limit = 3;
        try {
            const CatalogImport::Articles articles
                = CatalogImport::parse(bytes, fileName, noCurrency, limit);
            // Also catches a file accepted by mistake: no count of rows equals the -1 expected for
            // a refusal.
            QCOMPARE(articles.rowsRead, rowsRead);
        } catch (const CatalogTooLargeError &error) {
            QCOMPARE(rowsRead, -1);
            QCOMPARE(QString::fromUtf8(error.what()), "Le fichier dépasse 3 articles.");
        }
    }

    void boundsACatalogueAtAHundredThousandArticles()
    {
        // The rows have neither header nor references, so each is an article named by column A and
        // the row count equals the article count.
        const auto oneCellRows = [](int count) {
            return makeWorkbookFromXml(
                QStringLiteral("<row><c t=\"inlineStr\"><is><t>Vis</t></is></c></row>")
                    .repeated(count));
        };
        const QString fileName = QStringLiteral("catalogue.xlsx");
        // No limit is passed, so the default applies. Exactly 100000 is accepted, and one more is
        // refused below.
        QCOMPARE(CatalogImport::parse(oneCellRows(100'000), fileName, noCurrency).rowsRead, 100'000);
        try {
            CatalogImport::parse(oneCellRows(100'001), fileName, noCurrency);
            QFAIL("the workbook was read");
        } catch (const CatalogTooLargeError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), "Le fichier dépasse 100 000 articles.");
        }
    }

    // Parts longer than what the reader holds at a time are read in pieces:
    // tags, references and characters that straddle two pieces read whole,
    // and a fault far in a part is told at its line.
    void readsLargePartsInPieces()
    {
        Rows rows;
        // The quotation marks take several bytes in UTF-8, and "&" and "<" are written as
        // references, so piece boundaries have many chances to fall inside one. Multiples of 0.25
        // up to 7499.75 fit in six digits and print exactly.
        for (int i = 0; i < 30'000; ++i)
            rows << QStringList {QStringLiteral("Câble « %1 » & gaine").arg(i),
                                 QStringLiteral("R<%1>").arg(i), QString::number(i * 0.25)};
        // The first call makes the shared strings part large, and the second puts the texts in the
        // sheet, so both parts are read in pieces.
        QCOMPARE(CatalogImport::readXlsx(makeWorkbook(rows)), rows);
        QCOMPARE(CatalogImport::readXlsx(makeWorkbook(rows, {.sharedStrings = false})), rows);

        const QString row = QStringLiteral("<row><c t=\"inlineStr\"><is><t>Câble</t></is></c></row>\n");
        const QByteArray broken = makeWorkbookFromXml(
            row.repeated(60'000) + QStringLiteral("<row><c t=\"inlineStr\"><is><t>&#x;</t></is></c></row>"));
        try {
            CatalogImport::readXlsx(broken);
            QFAIL("the workbook was read");
        } catch (const CatalogImportError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     "le classeur est endommagé (« xl/worksheets/sheet1.xml », ligne 60002 "
                     "illisible)");
        }
    }

    void readsPrices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("price");

        QTest::newRow("plain") << "12" << 12.0;
        // A single separator is a decimal sign even with three digits after it, so this is 12.345
        // and not twelve thousand.
        QTest::newRow("comma alone is decimal") << "12,345" << 12.345;
        QTest::newRow("point alone is decimal") << "12.345" << 12.345;
        // When both signs occur, the last one is the decimal sign and the other separates
        // thousands.
        QTest::newRow("French thousands") << "1.234,56" << 1234.56;
        QTest::newRow("English thousands") << "1,234.56" << 1234.56;
        QTest::newRow("blanks, no-break and narrow spaces")
            << "1 250\u00A0000\u202F,5" << 1250000.5;
        QTest::newRow("currency signs and codes") << "€ 12,50 EUR" << 12.5;
        QTest::newRow("negative") << "-3,5" << -3.5;
        // Text that cannot be read as one number gives 0 rather than an error or a partial value
        // such as 1.2.
        QTest::newRow("several points") << "1.2.3" << 0.0;
        QTest::newRow("misplaced minus") << "3-5" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no digits") << "sur devis" << 0.0;
        // 400 nines exceed the largest double, about 1.8e308. The result must be 0, not infinity.
        QTest::newRow("too large for a number") << QString(400, u'9') << 0.0;
    }

    void readsPrices()
    {
        QFETCH(QString, text);
        QFETCH(double, price);
        // QCOMPARE allows doubles a tiny relative difference, but an expected 0 is matched by 0
        // alone.
        QCOMPARE(CatalogImport::price(text), price);
    }

    void parseChoosesTheReaderByName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");

        const Rows table = {{"Désignation", "Prix"}, {"Câble", "1250.5"}};
        // The capitals in the name show that the extension is compared without regard to case.
        QTest::newRow("workbook") << makeWorkbook(table) << "Catalogue.XLSX";
        QTest::newRow("CSV") << QByteArray("Désignation;Prix\r\nCâble;1 250,50\r\n")
                             << "catalogue.csv";
        QTest::newRow("TXT, tabs")
            << QByteArray("Désignation\tPrix\nCâble\t1250.50") << "catalogue.txt";
        // The exponent has to be expanded before the price is read, so that this file gives the
        // same 1250.5 as the others.
        QTest::newRow("workbook, price in exponent form") << makeWorkbookFromXml(QStringLiteral(
            "<row><c r=\"A1\" t=\"inlineStr\"><is><t>Désignation</t></is>"
            "</c><c r=\"B1\" t=\"inlineStr\"><is><t>Prix</t></is></c></row>"
            "<row><c r=\"A2\" t=\"inlineStr\"><is><t>Câble</t></is></c>"
            "<c r=\"B2\"><v>1.2505E+3</v></c></row>")) << "catalogue.xlsx";
    }

    void parseChoosesTheReaderByName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QCOMPARE(lines(CatalogImport::parse(bytes, fileName, noCurrency).products),
                 QStringList {"Câble|||pce|1250.5|XOF"});
    }

    // A price list typed by hand, inch marks and all: each line one article,
    // its name as typed.
    void strayQuotesKeepEveryRow()
    {
        // Quotes within or at the end of a name stay, because those fields do not begin with one.
        // In the last line the opening quote pairs with the inch mark, so both disappear and the
        // name is "Té 3/4", but the row is still separate and complete.
        const QByteArray typed = "Désignation;Catégorie;Prix\r\n"
                                 "Coude 3/4\";Plomberie;2,50\r\n"
                                 "Manchon 1/2\";Plomberie;1,80\r\n"
                                 "Vanne 1\" \"Arco\";Plomberie;12\r\n"
                                 "Câble \"2,5\" rouge;Électricité;3\r\n"
                                 "\"Té 3/4\";Plomberie;2\r\n";
        const CatalogImport::Articles read = CatalogImport::parse(typed, "prix.csv", noCurrency);
        QCOMPARE(lines(read.products),
                 (QStringList {
                     "Coude 3/4\"||Plomberie|pce|2.5|XOF",
                     "Manchon 1/2\"||Plomberie|pce|1.8|XOF",
                     "Vanne 1\" \"Arco\"||Plomberie|pce|12|XOF",
                     "Câble \"2,5\" rouge||Électricité|pce|3|XOF",
                     "Té 3/4||Plomberie|pce|2|XOF",
                 }));
        QCOMPARE(read.rowsRead, 5);
    }

    // Files written by LibreOffice Calc and openpyxl (see
    // fixtures/catalog/make_fixtures.sh), all of the same articles: a
    // rich-text designation, a price written with a comma, an empty row,
    // number cells, the typographic characters of French.
    void readsFilesOfRealWriters_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("LibreOffice workbook") << "libreoffice.xlsx";
        QTest::newRow("LibreOffice CSV, UTF-8") << "libreoffice-utf8.csv";
        QTest::newRow("LibreOffice CSV, Windows-1252") << "libreoffice-windows1252.csv";
        QTest::newRow("openpyxl workbook") << "openpyxl.xlsx";
    }

    void readsFilesOfRealWriters()
    {
        QFETCH(QString, fileName);
        // The file name both finds the fixture and selects the reader. The fallback is USD here
        // because the files contain XOF themselves: the first article has no currency and gets
        // USD, while the XOF of the last comes from its cell.
        const QList<Product> products
            = CatalogImport::parse(catalogueFixture(fileName), fileName, QStringLiteral("USD"))
                  .products;
        QCOMPARE(lines(products),
                 (QStringList {
                     "Câble rigide 3G2,5|CR-325|Câblage|m|1250.5|USD",
                     "Disjoncteur différentiel 40 A|DD-40|Protection|pce|89.9|EUR",
                     "Boîte d’encastrement « Ø 67 »|BE-67|Appareillage|pce|12.5|EUR",
                     "Lampe LED 9 W — blanc chaud||Éclairage|lot|4.75|XOF",
                 }));
    }

    void ownImportUpdatesTheSameArticles()
    {
        TempStore store;
        // A maker article with the same name and reference as an own one. The own import must add
        // its own row and leave this one at price 1.
        Product maker = article(QStringLiteral("Câble"), QStringLiteral("C1"), 1);
        maker.remoteId = QStringLiteral("ZQ-1");
        AppDb::instance().saveProduct(maker);

        QCOMPARE(saved({article("Câble", "C1", 2), article("Vis", "", 3)}, false), 2);
        // An own article is recognised by name and reference together: C1 and Vis are updated in
        // place, category included, while C2 is new. The count of 3 covers updates and insertions
        // alike.
        QCOMPARE(saved({article("Câble", "C1", 4, "Élec"), article("Vis", "", 5),
                                      article("Câble", "C2", 6)},
                                     false),
                 3);

        QCOMPARE(
            storedOwn(),
            (QStringList {"Câble|C1|Élec|pce|4|EUR", "Vis|||pce|5|EUR", "Câble|C2||pce|6|EUR"}));
        QCOMPARE(storedMaker(), QStringList {"ZQ-1=Câble|C1||pce|1|EUR"});
        QCOMPARE(Settings::instance().get(lastMakerImport), QString());
    }

    void ownImportUpdatesTheOldestOfTwins()
    {
        TempStore store;
        saved({article("Vis", "V", 1)}, false);
        // Inserted directly, because saving the same name and reference again would update the
        // first row instead of making a twin. No currency is given, and the row reads back as USD.
        AppDb::instance().insert(QStringLiteral("products"),
                                 {{"name", "Vis"}, {"reference", "V"}, {"price", 2}});

        // Both articles match the older row in turn, so the last price, 4, is what remains, and
        // the twin keeps its 2.
        saved({article("Vis", "V", 3), article("Vis", "V", 4)}, false);

        QCOMPARE(storedOwn(), (QStringList {"Vis|V||pce|4|EUR", "Vis|V||pce|2|USD"}));
    }

    void makerImportReplacesTheMakersFile()
    {
        TempStore store;
        // Fixes the time that the import is expected to record as "2026-03-05T08:30:15.000".
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(8, 30, 15)));
        // A maker article whose id lacks the XL: prefix did not come from a file, so replacing the
        // maker's file must keep it.
        Product downloadedElsewhere = article(QStringLiteral("Lampe"), QStringLiteral("L"), 9);
        downloadedElsewhere.remoteId = QStringLiteral("ZQ-9");
        AppDb::instance().saveProduct(downloadedElsewhere);
        saved({article("Mon câble", "C1", 1)}, false);
        // The id is XL: and the reference, trimmed and in capitals, or the name when there is no
        // reference: "c1 " gives XL:C1 and " Gaine " gives XL:GAINE.
        saved(
            {article("Câble", "c1 ", 1), article("Vis", "V", 2), article(" Gaine ", "", 3)}, true);

        // "C1" and "c1" share the id XL:C1, so the later article wins and three accepted articles
        // leave two rows. Vis is missing from this second file and is removed.
        QCOMPARE(saved({article("Câble", "C1", 5), article("Câble bis", "c1", 6),
                                      article("Gaine", "", 7)},
                                     true),
                 3);

        QCOMPARE(storedMaker(),
                 (QStringList {"ZQ-9=Lampe|L||pce|9|EUR", "XL:C1=Câble bis|c1||pce|6|EUR",
                               "XL:GAINE=Gaine|||pce|7|EUR"}));
        QCOMPARE(storedOwn(), QStringList {"Mon câble|C1||pce|1|EUR"});
        QCOMPARE(Settings::instance().get(lastMakerImport), "2026-03-05T08:30:15.000");
    }

    void aRefusedArticleStoresNothing_data()
    {
        QTest::addColumn<bool>("fromMaker");
        QTest::newRow("maker") << true;
        QTest::newRow("own") << false;
    }

    void aRefusedArticleStoresNothing()
    {
        QFETCH(bool, fromMaker);
        TempStore store;
        // One article of each kind under the same name and reference, so that either import has an
        // existing row to change before it fails.
        saved({article("Vis", "V", 1)}, true);
        saved({article("Vis", "V", 1)}, false);
        Settings::instance().set(lastMakerImport, QStringLiteral("2026-01-01T00:00:00.000"));
        const QStringList makerBefore = storedMaker();
        const QStringList ownBefore = storedOwn();
        // Refuses only the insertion of this one name. The article comes last in the list below,
        // so earlier changes have been attempted by then and must be undone with it.
        AppDb::instance().execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON products WHEN NEW.name = 'Refusé' "
            "BEGIN SELECT RAISE(ABORT, 'article refusé'); END"));

        QVERIFY_THROWS_EXCEPTION(
            DbError,
            saved(
                {article("Vis", "V", 2), article("Écrou", "E", 3), article("Refusé", "R", 4)},
                fromMaker));

        QCOMPARE(storedMaker(), makerBefore);
        QCOMPARE(storedOwn(), ownBefore);
        QCOMPARE(Settings::instance().get(lastMakerImport), "2026-01-01T00:00:00.000");
        // Loading the settings again checks the stored value as well as the one held before, since
        // a failed import could have changed either.
        Settings::instance().load();
        QCOMPARE(Settings::instance().get(lastMakerImport), "2026-01-01T00:00:00.000");
    }
};

// Supplies the program's main function. The moc file is included after it because the Q_OBJECT
// class is defined in a source file, and its generated code needs the full class definition.
VELMOR_TEST_GUILESS_MAIN(TestCatalogImport)
#include "test_catalog_import.moc"
