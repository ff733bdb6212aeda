/*
 * Checks the page layout layer by building small node trees, rendering them to PDF bytes in memory
 * and reading text, positions, page sizes and document information back out of those bytes. The
 * helpers fix the page, the fonts and the footer, so a test need supply only a body and compares
 * what it reads with figures worked out from the same margins. Lengths on the page are in points,
 * counted from the top left corner, while decoded pictures are measured in pixels.
 */
#include "pdf_layout.h"
#include "pdf_text.h"
#include "test_main.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

using namespace velmor;
using namespace velmor::pdf;
using velmor::test::readPdf;
using velmor::test::textBounds;

namespace {

// An A4 sheet in points, with margins in the order left, top, right, bottom. Text may run from 32
// to 563.28 across, a width of 531.28, and the tests below repeat these figures as plain numbers,
// so a change here must be carried into them.
const PageSetup kPage {{595.28, 841.89}, QMarginsF(32, 28, 32, 34)};

Theme theme()
{
    return Theme::load(QStringLiteral(":/assets/fonts/LiberationSans-Regular.ttf"),
                       QStringLiteral(":/assets/fonts/LiberationSans-Bold.ttf"));
}

NodePtr pageCounter(int page, int count)
{
    return column({rule(0.6, Qt::blue), gap(4),
                   text(QStringLiteral("Page %1/%2").arg(page).arg(count),
                        {7.5, false, Qt::gray, Qt::AlignRight})});
}

// The default information holds a title alone. Author and creation date stay unset, which the test
// for equal bytes depends on.
QByteArray render(NodePtr body, const DocumentInfo &info = {QStringLiteral("Essai")})
{
    return pdf::render(theme(), kPage, std::move(body), pageCounter, info);
}

NodePtr body(const QString &line)
{
    return text(line, {});
}

// A line of text across most of the page. QPdfDocument takes a page whose
// text leaves much of the width uncovered for vertical writing and then reads
// it back in pieces; Qt writes every glyph apart, so spaces leave holes.
QString wide(const QString &head, int length)
{
    return head + QString(length, QLatin1Char('m'));
}

// A photo-like picture: smooth colour gradients with some detail, as a JPEG.
QByteArray photo(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(220, 160, 60));
    painter.fillRect(picture.rect(), gradient);
    // Forty coloured bars step across the width while i * 37 % 29 scatters them in height: bar 1
    // starts at 8/29 of the height, bar 2 at 16/29. Nothing here is random, so equal sizes give
    // equal bytes.
    for (int i = 0; i < 40; ++i)
        painter.fillRect(QRect(i * width / 40, (i * 37 % 29) * height / 29, width / 50, height / 9),
                         QColor::fromHsv(i * 9 % 360, 180, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(picture);
    return bytes;
}

} // namespace

class TestPdfLayout : public QObject
{
    Q_OBJECT

private slots:
    void textAndDocumentInformationReadBack()
    {
        const QString words
            = QStringLiteral("Main-d’œuvre – 1 234,50 EUR · Élise « à jour » → fin");
        const QByteArray pdf
            = render(column({body(words)}),
                     {QStringLiteral("Devis DEV-2026-0007"), QStringLiteral("Société Éclair"),
                      QStringLiteral("Velmor"), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))});
        const auto read = readPdf(pdf);
        QCOMPARE(read.pages.size(), 1);
        QVERIFY2(read.pages[0].contains(words), qPrintable(read.pages[0]));
        QCOMPARE(read.title, QStringLiteral("Devis DEV-2026-0007"));
        QCOMPARE(read.author, QStringLiteral("Société Éclair"));
        QCOMPARE(read.creator, QStringLiteral("Velmor"));
        QCOMPARE(read.creationDate, QStringLiteral("D:20260305140709"));
        QVERIFY(qAbs(read.pageSizes[0].width() - 595.28) < 0.01);
        QVERIFY(qAbs(read.pageSizes[0].height() - 841.89) < 0.01);
    }

    void sameInputsGiveSameBytes()
    {
        auto make = [] {
            return render(
                column({body(QStringLiteral("Identique")),
                        image(QImage::fromData(photo(400, 300)), Fit::Contain, QSizeF(100, 80))}));
        };
        const QByteArray first = make();
        QTest::qWait(1100); // a clock-stamped date would now differ
        QCOMPARE(make(), first);
        QVERIFY(readPdf(first).creationDate.isEmpty());
        QVERIFY(readPdf(first).author.isEmpty());
    }

    void marginsHoldOnTheExactPage()
    {
        // The empty cell takes all the shared width and so pushes the last word, which has its
        // natural width, against the right margin at 563.28.
        const QByteArray pdf = render(
            column({body(QStringLiteral("Haut")),
                    row({{space(0), Extent::share()}, {body(QStringLiteral("Droite"))}})}));
        const QRectF top = textBounds(pdf, 0, QStringLiteral("Haut"));
        const QRectF right = textBounds(pdf, 0, QStringLiteral("Droite"));
        QVERIFY2(qAbs(top.left() - 32) < 1.5, qPrintable(QString::number(top.left())));
        QVERIFY2(top.top() > 28 && top.top() < 31, qPrintable(QString::number(top.top())));
        QVERIFY2(qAbs(right.right() - (595.28 - 32)) < 1.5,
                 qPrintable(QString::number(right.right())));
        const QRectF footer = textBounds(pdf, 0, QStringLiteral("Page 1/1"));
        QVERIFY2(qAbs(footer.bottom() - (841.89 - 34)) < 3,
                 qPrintable(QString::number(footer.bottom())));
    }

    void rowGivesFixedSharedAndNaturalWidths()
    {
        const QByteArray pdf = render(row({{body(QStringLiteral("Fixe")), Extent::fixed(100)},
                                           {body(QStringLiteral("Part")), Extent::share(1)},
                                           {body(QStringLiteral("Reste")), Extent::share(3)},
                                           {body(QStringLiteral("Naturel"))}}));
        // The natural width depends on the font, so it is measured in the result. The fixed cell
        // ends at 32 + 100 = 132 and the rest is split 1 to 3: with a natural width of 40, for
        // example, 391.28 is left, and the larger share starts at 132 + 97.82 = 229.82.
        const qreal natural = textBounds(pdf, 0, QStringLiteral("Naturel")).width();
        const qreal shared = 531.28 - 100 - natural;
        QVERIFY(qAbs(textBounds(pdf, 0, QStringLiteral("Part")).left() - 132) < 1.5);
        QVERIFY(qAbs(textBounds(pdf, 0, QStringLiteral("Reste")).left() - (132 + shared / 4))
                < 1.5);
        QVERIFY(qAbs(textBounds(pdf, 0, QStringLiteral("Naturel")).right() - 563.28) < 1.5);
    }

    void tableBreaksBetweenRowsWithTheFooterOnEveryPage()
    {
        QList<TableRow> rows;
        for (int i = 1; i <= 150; ++i)
            rows << TableRow {
                {{text(wide(QStringLiteral("Désignation%1:").arg(i), 50), {9})},
                 {text(QStringLiteral("%1,00").arg(i), {9, false, Qt::black, Qt::AlignRight})}}};
        const QByteArray pdf = render(column({body(QStringLiteral("En-tête")), gap(10),
                                              table({Extent::share(), Extent::fixed(80)}, rows,
                                                    QMarginsF(4, 3.5, 4, 3.5), {0.5, Qt::gray})}));
        const auto read = readPdf(pdf);
        QVERIFY(read.pages.size() >= 3);
        const int count = int(read.pages.size());
        // Carried over from page to page, so the first row of a page is compared with the number
        // after the last row of the page before.
        int next = 1;
        for (int page = 0; page < count; ++page) {
            const QString footer = QStringLiteral("Page %1/%2").arg(page + 1).arg(count);
            QVERIFY2(read.pages[page].contains(footer), qPrintable(footer));
            QCOMPARE(read.pages[page].contains(QStringLiteral("En-tête")), page == 0);
            // The rows go on in order, none lost or repeated, and stay above the footer.
            const QStringList lines = read.pages[page].split(QLatin1Char('\n'));
            QString last;
            for (const QString &line : lines) {
                if (!line.startsWith(QStringLiteral("Désignation")))
                    continue;
                QCOMPARE(line,
                         wide(QStringLiteral("Désignation%1:").arg(next), 50)
                             + QStringLiteral(" %1,00").arg(next));
                last = line;
                ++next;
            }
            QVERIFY(textBounds(pdf, page, last).bottom() < textBounds(pdf, page, footer).top() - 4);
        }
        QCOMPARE(next, 151);
        // Index 1 is the second page: its first row starts at the top margin of 28 plus cell
        // padding, with no room kept for the heading line.
        QVERIFY(textBounds(pdf, 1, QStringLiteral("Désignation")).top() < 28 + 12);
    }

    void textBreaksBetweenLines()
    {
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << wide(QStringLiteral("Remarque%1:").arg(i), 45);
        const auto read = readPdf(render(column({text(lines.join(QLatin1Char('\n')), {12})})));
        QVERIFY(read.pages.size() >= 2);
        // The newline makes this a match to the end of the line, so a line cut in two at the page
        // break or printed on both pages would not count as 1.
        for (const QString &line : lines)
            QCOMPARE(read.count(line + QLatin1Char('\n')), 1);
    }

    void headingStaysWithWhatFollows()
    {
        const qreal filler = 841.89 - 28 - 34 - 60; // leaves room for the heading only
        // The box asks for a height of 80 and cannot fit in the 60 or less that is left, so it
        // moves to page 2. The flag true ties an item to the next one; the gap needs it too, or
        // the chain from heading to box would break there and the heading would stay behind.
        const QByteArray pdf
            = render(column({Item {space(0, filler)},
                             Item {text(QStringLiteral("OBSERVATIONS"), {9, true}), {}, true},
                             Item {gap(4), {}, true},
                             Item {box(text(QStringLiteral("Texte encadré"), {10}),
                                       {QMarginsF(8, 8, 8, 8), {}, 0.6, Qt::gray, 4, {}, 80})}}));
        const auto read = readPdf(pdf);
        QCOMPARE(read.pages.size(), 2);
        QVERIFY(!read.pages[0].contains(QStringLiteral("OBSERVATIONS")));
        QVERIFY(read.pages[1].contains(QStringLiteral("OBSERVATIONS")));
    }

    void blockTallerThanAPageIsAnError_data()
    {
        QTest::addColumn<NodePtr>("block");
        QStringList lines;
        for (int i = 0; i < 90; ++i)
            lines << QStringLiteral("ligne");
        // Each block fails for its own reason: a fixed height of 900 on a page of 841.89; 90 lines
        // of 10 points in a frame, which is not split between lines as bare text is; and a picture
        // of 100 by 400 that would be 2125 high at the full width of 531.28.
        QTest::newRow("box") << box(nullptr, {{}, {}, 0, {}, 0, 100, 900});
        QTest::newRow("framed text") << box(text(lines.join(QLatin1Char('\n')), {10}),
                                            {QMarginsF(8, 8, 8, 8), {}, 0.6, Qt::gray, 4});
        QTest::newRow("image") << image(QImage::fromData(photo(100, 400)), Fit::Width);
    }

    void blockTallerThanAPageIsAnError()
    {
        // A fresh page does not help such a block, so layout throws.
        QFETCH(NodePtr, block);
        QVERIFY_THROWS_EXCEPTION(LayoutError,
                                 render(column({body(QStringLiteral("Avant")), block})));
    }

    void wrapPlacesFramesLeftToRightOverLines()
    {
        QList<NodePtr> frames;
        for (int i = 1; i <= 7; ++i)
            frames << box(text(QStringLiteral("Cadre%1").arg(i), {9}),
                          {{}, {}, 0.5, Qt::gray, 0, 160, 120});
        const QByteArray pdf = render(wrap(frames, 8, 8));
        auto top = [&](int i) {
            return qRound(textBounds(pdf, 0, QStringLiteral("Cadre%1").arg(i)).top());
        };
        auto left = [&](int i) {
            return qRound(textBounds(pdf, 0, QStringLiteral("Cadre%1").arg(i)).left());
        };
        QCOMPARE(top(2), top(1));
        QCOMPARE(top(3), top(1));
        QCOMPARE(top(4), top(1) + 128);
        QCOMPARE(top(7), top(1) + 256);
        QCOMPARE(left(2), left(1) + 168);
        QCOMPARE(left(7), left(1));
    }

    void decodedImagesKeepAbout300Dpi_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<Fit>("fit");
        QTest::addColumn<QSize>("expected");
        // At 300 dots per inch a point is 300/72 pixels, so a frame 160 wide needs 667. Cover
        // scales until both sides are filled, so the upright photo keeps 889 rows for a frame that
        // needs 500.
        QTest::newRow("photo covering a frame")
            << photo(4000, 3000) << QSizeF(160, 120) << Fit::Cover << QSize(667, 500);
        QTest::newRow("upright photo covering a frame")
            << photo(3000, 4000) << QSizeF(160, 120) << Fit::Cover << QSize(667, 889);
        QTest::newRow("photo inside a square")
            << photo(4000, 3000) << QSizeF(84, 84) << Fit::Contain << QSize(350, 263);
        // The box height of 0 plays no part under Fit::Width: 531.28 points give 2214 pixels, and
        // the height is a sixth of that.
        QTest::newRow("banner across the page")
            << photo(6000, 1000) << QSizeF(531.28, 0) << Fit::Width << QSize(2214, 369);
        QTest::newRow("small picture is never enlarged")
            << photo(100, 80) << QSizeF(72, 72) << Fit::Contain << QSize(100, 80);
    }

    void decodedImagesKeepAbout300Dpi()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSizeF, box);
        QFETCH(Fit, fit);
        QFETCH(QSize, expected);
        const QImage decoded = decodeImage(bytes, box, fit);
        QVERIFY(qAbs(decoded.width() - expected.width()) <= 2);
        QVERIFY(qAbs(decoded.height() - expected.height()) <= 2);
    }

    void unreadableImageBytesGiveNoImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("pas une image");
        QTest::newRow("truncated header") << photo(50, 50).left(10);
    }

    void unreadableImageBytesGiveNoImage()
    {
        QFETCH(QByteArray, bytes);
        // Bad input is reported through a null image and not through an exception, so callers must
        // test for it.
        QVERIFY(decodeImage(bytes, QSizeF(100, 100), Fit::Contain).isNull());
    }

    void largePhotosAreEmbeddedAtPrintedResolution()
    {
        // Even handed a full-size picture, the layer embeds what the frame needs.
        const QImage full = QImage::fromData(photo(4000, 3000));
        // The frame needs 667 by 500 pixels, about a 36th of the 12 million given, and the size
        // limit tells the two apart.
        const QByteArray pdf = render(image(full, Fit::Cover, QSizeF(160, 120)));
        QVERIFY2(pdf.size() < 250'000, qPrintable(QString::number(pdf.size())));
    }
};

VELMOR_TEST_MAIN(TestPdfLayout)
#include "test_pdf_layout.moc"
