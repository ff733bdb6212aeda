/*
 * Renders site reports and expense summaries through SitePdf, then reads the finished PDF back and
 * checks it as a reader would see it: lines of text, page counts, metadata and the colour at
 * chosen points. Small builders supply a filled-in site, report, expense or Base64 picture, and a
 * test changes just the fields it is about. Company details come from Settings, so init() sets up
 * a temporary store and a fixed clock before each test or data row, and cleanup() undoes both.
 * Functions ending in _data feed rows to the test whose name they extend.
 */
#include "clock.h"
#include "pdf_service.h"
#include "pdf_text.h"
#include "settings.h"
#include "site_pdf.h"
#include "temp_store.h"
#include "test_main.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace velmor;
using velmor::test::colorAt;
using velmor::test::near;
using velmor::test::readPdf;
using velmor::test::textBounds;

namespace {

// The expected strings in the tests are spelled out from these values, so a change here has to be
// followed there. Neither date is set, so the period of the summary prints as dashes unless a test
// fills one in.
Site site()
{
    Site s;
    s.name = QStringLiteral("Villa Mwangaza");
    s.clientName = QStringLiteral("Jean Dupont");
    s.clientPhone = QStringLiteral("+243 811 111 111");
    s.address = QStringLiteral("Quartier Himbi, Goma");
    s.budget = 1000;
    s.currency = QStringLiteral("USD");
    return s;
}

// Fault type, hours, technician and subject are all filled in, so when one of these rows is
// missing from the page the report's type is the cause, not a lack of data. Tests of empty values
// clear the fields themselves.
SiteReport report(ReportType type = ReportType::work)
{
    SiteReport r;
    r.type = type;
    r.number = QStringLiteral("BT-2026-0003");
    r.date = QDateTime(QDate(2026, 3, 7), QTime(9, 30));
    r.title = QStringLiteral("Remplacement de l'onduleur");
    r.faultType = QStringLiteral("Onduleur en panne");
    r.description = QStringLiteral("L'onduleur ne démarre plus.");
    r.actions = QStringLiteral("Onduleur remplacé.");
    r.technician = QStringLiteral("Paul K.");
    r.hours = 2;
    r.clientName = QStringLiteral("Jean Dupont");
    return r;
}

// The category is kept exactly as given, while the description uses it trimmed: "Matériel " keeps
// its trailing space for the grouping test, yet its description reads "Achat Matériel".
Expense expense(const QString &category, double amount, const QDate &date = QDate(2026, 3, 2))
{
    Expense e;
    e.date = QDateTime(date, QTime(8, 0));
    e.category = category;
    e.description = QStringLiteral("Achat ") + category.trimmed();
    e.amount = amount;
    return e;
}

// Encodes a plain one-colour image as Base64, the form in which photos, logo and banner are handed
// over. With a single colour, one point is enough to recognise a picture. JPEG may shift that
// colour slightly, so the comparisons allow a tolerance.
QString picture(const QColor &color, const char *format = "JPEG", QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

// A phone photo of a till receipt: paper on a shaded table, printed lines,
// and the sensor's grain. `seed` makes each one different.
QString receiptPhoto(quint32 seed, QSize size = QSize(1200, 1600))
{
    // RGB32 holds each pixel in 32 bits, which lets the grain loop below treat a scan line as an
    // array of QRgb.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient table(0, 0, size.width(), size.height());
    table.setColorAt(0, QColor(120, 100, 80));
    table.setColorAt(1, QColor(60, 50, 40));
    painter.fillRect(image.rect(), table);
    // With the origin at the centre, the rotation turns around the middle of the photo and the
    // paper can be given as a rectangle centred on zero.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    // Tilts by -3 to 3 degrees: seed 1 gives -2, seed 6 gives 3. The remainder is unsigned, so it
    // becomes an int before the subtraction; otherwise a negative tilt would wrap round to a huge
    // number.
    painter.rotate(int(seed % 7) - 3);
    // At 1200 × 1600 the paper is 864 × 1440 with its corner at (-432, -720), which leaves some of
    // the table visible around it.
    const QRectF paper(-size.width() * 0.36, -size.height() * 0.45, size.width() * 0.72,
                       size.height() * 0.9);
    painter.fillRect(paper, QColor(245, 243, 236));
    QFont font = painter.font();
    // Integer division: 1600 / 45 gives text 35 pixels high, less than the line spacing of 1600 /
    // 36 = 44.4. The thirtieth line starts about 1309 pixels down the paper and so still fits on
    // its 1440.
    font.setPixelSize(size.height() / 45);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 50));
    for (int line = 0; line < 30; ++line)
        painter.drawText(paper.adjusted(20, 20 + line * size.height() / 36.0, -20, 0),
                         QStringLiteral("Article %1 ....... %2,%3 USD")
                             .arg(seed * 31 + line)
                             .arg(line * 7 + seed % 100)
                             .arg(line % 10));
    // Painting has to be finished before the loop below writes to the pixels directly.
    painter.end();
    // A given seed repeats the same grain on each run, so the size check on the finished PDF does
    // not depend on chance.
    QRandomGenerator grain(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // bounded(13) yields 0 to 12, so the brightness moves by -6 to 6. The same step goes
            // to all three channels, which makes the grain grey rather than coloured.
            const int d = int(grain.bounded(13)) - 6;
            const QRgb p = pixels[x];
            // qRgb keeps only the low eight bits of a channel: without the clamp, 258 would come
            // out as 2 and a bright pixel would turn dark.
            pixels[x] = qRgb(qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255),
                             qBound(0, qBlue(p) + d, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return QString::fromLatin1(bytes.toBase64());
}

// Puts the lines of all pages in one list, each trimmed. On this list contains() and indexOf()
// match a whole line, while on the joined text they match any part of it. The tests use both, so
// mind which of the two a check needs.
QStringList lines(const QByteArray &pdf)
{
    QStringList result;
    for (const QString &line : readPdf(pdf).all().split(QLatin1Char('\n')))
        result << line.trimmed();
    return result;
}

void set(const QString &key, const QString &value)
{
    Settings::instance().set(key, value);
}

} // namespace

// QtTest runs the private slots as tests, with init() before and cleanup() after each of them and
// each data row, so every run starts on a TempStore of its own.
class TestSitePdf : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempStore> m_store;

private slots:
    // The store is created before the settings are written, so that they belong to the new one.
    // The footer note is filled in here so that a later test can show it stays off the reports.
    void init()
    {
        m_store = std::make_unique<test::TempStore>();
        set(QStringLiteral("company_name"), QStringLiteral("Électricité Kivu"));
        set(QStringLiteral("company_legal"), QStringLiteral("RCCM 123"));
        set(QStringLiteral("footer_note"), QStringLiteral("Banque 456"));
        // A fixed date makes the printed edition date predictable: expensesHeaderAndPeriod()
        // expects "Édité le 15/03/2026".
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 15), QTime(16, 45)));
    }

    // QtTest calls this after a failed test as well, so the fixed time does not outlive the test
    // that needed it.
    void cleanup()
    {
        Clock::setNowForTesting(std::nullopt);
        m_store.reset();
    }

    // Lists, for each type, the text its page must and must not show. Matching is exact down to
    // the apostrophe, which is curly in "RAPPORT D’OBSERVATION" and straight in "BON
    // D'INTERVENTION".
    void reportRowsAndBoxesFollowTheKind_data()
    {
        QTest::addColumn<ReportType>("type");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString problem = QStringLiteral("CONSTAT / DESCRIPTION DU PROBLÈME");
        QTest::newRow("work order")
            << ReportType::work
            << QStringList {"BON DE TRAVAIL", "Type de panne Onduleur en panne", "Temps passé 2 h",
                            problem, "TRAVAUX RÉALISÉS OU À RÉALISER"}
            << QStringList {"RECOMMANDATIONS"};
        QTest::newRow("intervention")
            << ReportType::intervention
            << QStringList {"BON D'INTERVENTION", "Type de panne Onduleur en panne",
                            "Temps passé 2 h", problem, "RÉPARATION EFFECTUÉE / PIÈCES REMPLACÉES"}
            << QStringList {"TRAVAUX"};
        // The fixture has a fault type and hours for this type too, and the page has to leave them
        // out. "CONSTAT" also begins the longer heading in `problem`, so that heading is listed as
        // absent to show that the short one was printed.
        QTest::newRow("observation")
            << ReportType::observation
            << QStringList {"RAPPORT D’OBSERVATION", "CONSTAT", "RECOMMANDATIONS / SUITE À DONNER"}
            << QStringList {"Type de panne", "Onduleur en panne", "Temps passé", problem};
    }

    void reportRowsAndBoxesFollowTheKind()
    {
        QFETCH(ReportType, type);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QByteArray pdf = SitePdf::report(site(), report(type));
        const QStringList text = lines(pdf);
        const QString all = text.join(QLatin1Char('\n'));
        for (const QString &needle : present)
            QVERIFY2(all.contains(needle), qPrintable(needle + QStringLiteral(" in ") + all));
        for (const QString &needle : absent)
            QVERIFY2(!all.contains(needle), qPrintable(needle));
        // The rows always present come first, in their order.
        const QStringList rows {"Chantier Villa Mwangaza", "Client Jean Dupont · +243 811 111 111",
                                "Lieu Quartier Himbi, Goma", "Objet Remplacement de l'onduleur"};
        // Starting at -1 lets one comparison check both presence and order: a missing row has
        // index -1, which is never greater than `previous`, and a row found above its predecessor
        // fails too.
        qsizetype previous = -1;
        for (const QString &row : rows) {
            QVERIFY2(text.indexOf(row) > previous, qPrintable(row));
            previous = text.indexOf(row);
        }
        QVERIFY(text.contains(QStringLiteral("N° BT-2026-0003")));
        QVERIFY(text.contains(QStringLiteral("Date : 07/03/2026")));
        const auto read = readPdf(pdf);
        // The title here is the document's metadata, not text on the page. It is built with the
        // program's own label(), so the wording of the label itself is checked by the headings in
        // the data rows.
        QCOMPARE(read.title, label(type) + QStringLiteral(" BT-2026-0003"));
        QVERIFY(read.author.isEmpty());
    }

    // Hours print with a decimal comma and no needless zeros: 1.5 gives "1,5 h", and the fixture's
    // 2 gives "2 h". Zero hours, no technician or no subject drops the whole row with its label,
    // unlike the client, the place and the text boxes, which print a dash.
    void hoursAndOptionalRows_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("technician");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("an hour and a half")
            << 1.5 << "Paul K."
            << "Objet" << QStringList {"Temps passé 1,5 h", "Technicien(s) Paul K."}
            << QStringList {};
        QTest::newRow("no time, technician or subject")
            << 0.0 << ""
            << "" << QStringList {} << QStringList {"Temps passé", "Technicien(s)", "Objet"};
    }

    void hoursAndOptionalRows()
    {
        QFETCH(double, hours);
        QFETCH(QString, technician);
        QFETCH(QString, title);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        SiteReport r = report();
        r.hours = hours;
        r.technician = technician;
        r.title = title;
        const QString all = lines(SitePdf::report(site(), r)).join(QLatin1Char('\n'));
        for (const QString &needle : present)
            QVERIFY2(all.contains(needle), qPrintable(needle));
        for (const QString &needle : absent)
            QVERIFY2(!all.contains(needle), qPrintable(needle));
    }

    // Name and phone are joined by " · " only when both are filled in. One alone stands without
    // the separator, and with neither a dash follows the label.
    void emptyValuesPrintADash_data()
    {
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("clientPhone");
        QTest::addColumn<QString>("clientRow");
        QTest::newRow("name and phone") << "Jean Dupont"
                                        << "+243 1"
                                        << "Client Jean Dupont · +243 1";
        QTest::newRow("name only") << "Jean Dupont"
                                   << ""
                                   << "Client Jean Dupont";
        QTest::newRow("phone only") << ""
                                    << "+243 1"
                                    << "Client +243 1";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Client —";
    }

    void emptyValuesPrintADash()
    {
        QFETCH(QString, clientName);
        QFETCH(QString, clientPhone);
        QFETCH(QString, clientRow);
        Site s = site();
        s.clientName = clientName;
        s.clientPhone = clientPhone;
        // The address and both box texts are emptied for all the data rows, so their dashes are
        // expected whatever the client values are.
        s.address.clear();
        SiteReport r = report();
        r.description.clear();
        r.actions.clear();
        const QStringList text = lines(SitePdf::report(s, r));
        QVERIFY2(text.contains(clientRow), qPrintable(text.join('|')));
        QVERIFY(text.contains(QStringLiteral("Lieu —")));
        // count() compares whole lines, so "Client —" and "Lieu —" are left out and only dashes
        // standing alone on a line are counted.
        QCOMPARE(text.count(QStringLiteral("—")), 2); // the two boxes
    }

    // The name in the title is the report's own client. In the "unnamed" row the site still has a
    // client name, yet the title drops the name and the colon before it.
    void clientSignatureBoxTitle_data()
    {
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("title");
        QTest::newRow("named") << "Jean Dupont"
                               << "Le client : Jean Dupont – lu et approuvé";
        QTest::newRow("unnamed") << ""
                                 << "Le client – lu et approuvé";
    }

    void clientSignatureBoxTitle()
    {
        QFETCH(QString, clientName);
        QFETCH(QString, title);
        SiteReport r = report();
        r.clientName = clientName;
        const QString all = readPdf(SitePdf::report(site(), r)).all();
        // The company's and the client's titles are read as one line of text, so both are matched
        // together.
        QVERIFY2(all.contains(QStringLiteral("Pour l'entreprise ") + title), qPrintable(all));
    }

    // Seven pictures go in three to a line, with an entry that decodes to plain text slipped in as
    // the third. It must not take a frame: blue is the fourth entry but has to appear in the third
    // frame.
    void photosFillThreeFramesALineAndSkipWhatIsNoImage()
    {
        const QList<QColor> colors {Qt::red,     Qt::green,  Qt::blue,           Qt::cyan,
                                    Qt::magenta, Qt::yellow, QColor(255, 128, 0)};
        SiteReport r = report();
        // Empty texts leave two short boxes, so the photos find room on the first page, the only
        // one whose colours are read.
        r.description.clear();
        r.actions.clear();
        for (const QColor &color : colors) {
            // The format follows the length of the list so far, so that both formats are covered:
            // red goes in at length 0 as JPEG, green at length 1 as PNG, and blue at length 3,
            // after the text entry, as PNG.
            r.photos << picture(color, r.photos.size() % 2 ? "PNG" : "JPEG");
            if (r.photos.size() == 2)
                r.photos << QStringLiteral("bm90IGFuIGltYWdl"); // Base64 of a text
        }
        const QByteArray pdf = SitePdf::report(site(), r);
        // The frames are located from the heading as printed, so rows added above it do not upset
        // the check. An empty rectangle means the heading was not found.
        const QRectF label = textBounds(pdf, 0, QStringLiteral("PHOTOS"));
        QVERIFY(!label.isEmpty());
        const qreal top = label.bottom() + 4 + 2;
        auto centre = [&](int frame) {
            return QPointF(32 + (frame % 3) * 168 + 80, top + (frame / 3) * 128 + 60);
        };
        for (int frame = 0; frame < colors.size(); ++frame)
            QVERIFY2(near(colorAt(pdf, 0, centre(frame)), colors[frame], 12),
                     qPrintable(QString::number(frame)));
        // The seven pictures fill frames 0 to 6. White in 7 and 8, the rest of the third line,
        // shows that the text entry was not moved to the end either.
        QVERIFY(near(colorAt(pdf, 0, centre(7)), Qt::white));
        QVERIFY(near(colorAt(pdf, 0, centre(8)), Qt::white));
    }

    // The list has two entries and no image, so the heading must depend on what could be decoded,
    // not on the length of the list.
    void noPhotoSectionWithoutImages()
    {
        SiteReport r = report();
        r.photos = {QStringLiteral("@@@"), QString()};
        QVERIFY(!readPdf(SitePdf::report(site(), r)).all().contains(QStringLiteral("PHOTOS")));
    }

    // The phone and the logo are set as well, so it is the banner that keeps the company's details
    // off the page. The logo is green and the banner red, which tells them apart at the point read
    // near the top left corner.
    void bannerLeavesOnlyTheTitleColumn()
    {
        set(QStringLiteral("company_phone"), QStringLiteral("+243 990 000 000"));
        set(QStringLiteral("logo_b64"), picture(Qt::green, "PNG"));
        set(QStringLiteral("banner_b64"), picture(Qt::red, "PNG", QSize(800, 100)));
        const QByteArray pdf = SitePdf::report(site(), report());
        const QString all = readPdf(pdf).all();
        QVERIFY(!all.contains(QStringLiteral("Électricité Kivu")));
        QVERIFY(!all.contains(QStringLiteral("+243 990 000 000")));
        QVERIFY(all.contains(QStringLiteral("BON DE TRAVAIL")));
        QVERIFY(near(colorAt(pdf, 0, QPointF(40, 40)), Qt::red));
    }

    // Thirty lines in each box push the report onto a second page, so the footer is checked on
    // both a first and a last page.
    void footerCarriesTheLegalMentionsOnly()
    {
        SiteReport r = report();
        r.description = QStringLiteral("Constat détaillé.\n").repeated(30);
        r.actions = QStringLiteral("Action menée.\n").repeated(30);
        const auto read = readPdf(SitePdf::report(site(), r));
        QCOMPARE(read.pages.size(), 2);
        for (int page = 0; page < 2; ++page) {
            QVERIFY(read.pages[page].contains(QStringLiteral("RCCM 123 Page %1/2").arg(page + 1)));
            QVERIFY(!read.pages[page].contains(QStringLiteral("Banque 456")));
        }
    }

    // A text box is not split between pages. One that no page can hold raises LayoutError, so a
    // caller of report() has to be ready for the exception when the text is long.
    void textBoxTallerThanAPageIsAnError()
    {
        SiteReport r = report();
        r.description = QStringLiteral("Ligne\n").repeated(70);
        QVERIFY_THROWS_EXCEPTION(pdf::LayoutError, SitePdf::report(site(), r));
    }

    // Each expected text must stand on a later line than the one before it, and `categories` is
    // the number of lines under the category heading. In the first row 400 + 700 = 1100 against a
    // budget of 1000, so "Dépassement 100,00" takes the place of "Reste".
    void expensesAgainstTheBudget_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("budget");
        QTest::addColumn<QList<Expense>>("expenses");
        QTest::addColumn<QStringList>("expected"); // in this order
        QTest::addColumn<int>("categories");
        QTest::newRow("overrun") << "USD" << 1000.0
                                 << QList<Expense> {expense(QStringLiteral("Matériel"), 400),
                                                    expense(QStringLiteral("Transport"), 700)}
                                 << QStringList {"Budget prévu 1 000,00 USD",
                                                 "Total dépensé 1 100,00 USD",
                                                 "Dépassement 100,00 USD",
                                                 "02/03/2026 Matériel Achat Matériel 400,00",
                                                 "TOTAL 1 100,00",
                                                 "Matériel : 400,00 USD",
                                                 "Transport : 700,00 USD"}
                                 << 2;
        // Spending the budget to the last unit is not an overrun: 500 against 500 still prints
        // "Reste", with zero.
        QTest::newRow("budget spent exactly")
            << "USD" << 500.0 << QList<Expense> {expense(QStringLiteral("Matériel"), 500)}
            << QStringList {"Total dépensé 500,00 USD", "Reste 0,00 USD"} << 1;
        // In CDF the summary and the category lines have no decimals, but the table keeps two: the
        // same sum of 1500 is "1 500 CDF" in the summary and "1 500,00" in the total row.
        QTest::newRow("francs without decimals")
            << "CDF" << 2000.0
            << QList<Expense> {expense(QStringLiteral("Matériel"), 1000),
                               expense(QStringLiteral("Matériel"), 500)}
            << QStringList {"Budget prévu 2 000 CDF",
                            "Total dépensé 1 500 CDF",
                            "Reste 500 CDF",
                            "Montant (CDF)",
                            "1 000,00",
                            "TOTAL 1 500,00",
                            "Matériel : 1 500 CDF"}
            << 1;
        // Categories are grouped by their exact text, in order of first appearance: 100 + 1 gives
        // 101 for "Matériel", while "Matériel " keeps its 200 on a separate line, although the two
        // look alike in print.
        QTest::newRow("categories differing by a trailing space")
            << "USD" << 1000.0
            << QList<Expense> {expense(QStringLiteral("Matériel"), 100),
                               expense(QStringLiteral("Transport"), 50),
                               expense(QStringLiteral("Matériel "), 200),
                               expense(QStringLiteral("Matériel"), 1)}
            << QStringList {"Matériel : 101,00 USD", "Transport : 50,00 USD",
                            "Matériel : 200,00 USD"}
            << 3;
        // With nothing to list, the total row and the category heading are still printed.
        QTest::newRow("no expenses") << "USD" << 300.0 << QList<Expense> {}
                                     << QStringList {"Total dépensé 0,00 USD", "Reste 300,00 USD",
                                                     "TOTAL 0,00", "Par catégorie"}
                                     << 0;
    }

    void expensesAgainstTheBudget()
    {
        QFETCH(QString, currency);
        QFETCH(double, budget);
        QFETCH(QList<Expense>, expenses);
        QFETCH(QStringList, expected);
        QFETCH(int, categories);
        Site s = site();
        s.currency = currency;
        s.budget = budget;
        const QStringList text = lines(SitePdf::expenses(s, expenses));
        qsizetype previous = -1;
        for (const QString &needle : expected) {
            const auto at
                = std::find_if(text.cbegin() + previous + 1, text.cend(),
                               [&](const QString &line) { return line.contains(needle); });
            QVERIFY2(at != text.cend(),
                     qPrintable(needle + QStringLiteral(" in ") + text.join('|')));
            previous = at - text.cbegin();
        }
        // Nothing under the category heading but the category lines and the footer.
        const qsizetype heading = text.indexOf(QStringLiteral("Par catégorie"));
        QVERIFY(heading >= 0);
        // Takes off the heading and the footer. With the heading at index 20 and two categories,
        // the footer is at 23 and there are 24 lines: 24 - 20 - 2 = 2. This holds only while the
        // footer is a single line and the last of the text.
        QCOMPARE(text.size() - heading - 2, categories);
    }

    // Either end of the period can be unset and prints its own dash: first only the end date is
    // missing, then both.
    void expensesHeaderAndPeriod()
    {
        Site s = site();
        s.startDate = QDateTime(QDate(2026, 3, 1), QTime());
        const QByteArray pdf = SitePdf::expenses(s, {expense(QStringLiteral("Divers"), 10)});
        const QStringList text = lines(pdf);
        // The line break in the expected text requires the edition date directly below the title,
        // so this looks in the unsplit text and not in lines().
        QVERIFY(readPdf(pdf).all().contains(
            QStringLiteral("RÉCAPITULATIF DES DÉPENSES\nÉdité le 15/03/2026")));
        QVERIFY(text.contains(QStringLiteral("Période 01/03/2026 → —")));
        s.startDate.reset();
        // `pdf` was rendered before the start date was reset, so the checks on it below are not
        // affected.
        QVERIFY(lines(SitePdf::expenses(s, {})).contains(QStringLiteral("Période — → —")));
        const auto read = readPdf(pdf);
        QCOMPARE(read.title, QStringLiteral("Dépenses Villa Mwangaza"));
        QVERIFY(read.author.isEmpty());
        QVERIFY(read.all().contains(QStringLiteral("RCCM 123 Page 1/1")));
    }

    void longExpenseListBreaksOverPages()
    {
        // Descriptions of varied lengths, as QPdfDocument reads a page whose
        // text leaves much of the width uncovered as vertical writing.
        QList<Expense> expenses;
        // The dates run from 2 January to 1 May 2026, and the categories alternate. The
        // description is repeated one to three times: once for i = 3, twice for i = 1, three times
        // for i = 2.
        for (int i = 1; i <= 120; ++i) {
            expenses << expense(i % 2 ? QStringLiteral("Matériel") : QStringLiteral("Transport"),
                                i * 10.5, QDate(2026, 1, 1).addDays(i));
            expenses.last().description
                = QStringLiteral("Sable, ciment et gravier ").repeated(i % 3 + 1);
        }
        const auto read = readPdf(SitePdf::expenses(site(), expenses));
        QVERIFY(read.pages.size() >= 3);
        // Where the table continues on another page, neither the title nor the column heading is
        // printed again.
        QCOMPARE(read.count(QStringLiteral("Catégorie")), 1);
        QCOMPARE(read.count(QStringLiteral("RÉCAPITULATIF")), 1);
        // The total is compared with the number of pages just read, so a layout change that adds a
        // page does not break the check.
        for (int page = 0; page < read.pages.size(); ++page)
            QVERIFY(read.pages[page].contains(
                QStringLiteral("Page %1/%2").arg(page + 1).arg(read.pages.size())));
    }
    // The summary as it is, then the receipts two to a page, in the order
    // given, each under its caption; an expense without a photo, or whose
    // photo is no image, has no receipt.
    void receiptsFollowTheSummary()
    {
        // Only the first, second and fifth of these expenses end up with a usable photo. Two
        // receipts fit on a page, so they take two pages after a summary of one, three in all.
        QList<Expense> expenses {
            expense(QStringLiteral("Transport"), 12, QDate(2026, 3, 4)),
            expense(QStringLiteral("Matériel"), 1250.5, QDate(2026, 3, 3)),
            expense(QStringLiteral("Divers"), 3, QDate(2026, 3, 2)),
            expense(QStringLiteral("Restauration"), 8, QDate(2026, 3, 1)),
            expense(QStringLiteral("Sous-traitance"), 400, QDate(2026, 2, 28))};
        expenses[0].photo = picture(Qt::red);
        expenses[1].photo = picture(Qt::green, "PNG");
        // Without a description the caption is just its first line, so the third line expected on
        // this receipt page below is the whole caption of the second receipt.
        expenses[1].description.clear();
        expenses[2].photo = QStringLiteral("bm90IGFuIGltYWdl");
        expenses[4].photo = picture(Qt::blue);

        const QByteArray summary = SitePdf::expenses(site(), expenses);
        const QByteArray pdf = SitePdf::expensesWithReceipts(site(), expenses);
        const auto read = readPdf(pdf);
        QCOMPARE(read.pages.size(), 3);
        QCOMPARE(read.title, readPdf(summary).title);
        // Apart from the page total, the summary has to read exactly as it does without receipts,
        // hence the replacement before the comparison.
        QCOMPARE(read.pages.first(), readPdf(summary).pages.first().replace("1/1", "1/3"));

        const QStringList captions {QStringLiteral("04/03/2026 · Transport · 12,00 USD"),
                                    QStringLiteral("Achat Transport"),
                                    QStringLiteral("03/03/2026 · Matériel · 1 250,50 USD")};
        QCOMPARE(read.pages[1].split('\n').mid(0, 3), captions);
        QVERIFY(read.pages[2].startsWith(
            QStringLiteral("28/02/2026 · Sous-traitance · 400,00 USD\nAchat Sous-traitance")));
        // The dots around the name restrict the search to captions, as the summary table lists
        // both of these expenses too.
        QVERIFY(!read.all().contains(QStringLiteral("· Divers ·")));
        QVERIFY(!read.all().contains(QStringLiteral("· Restauration ·")));
        // The first photo fills the top of its page, under the margin.
        QVERIFY(near(colorAt(pdf, 1, QPointF(297, 120)), Qt::red, 40));
        QVERIFY(near(colorAt(pdf, 2, QPointF(297, 120)), Qt::blue, 40));
    }

    // No receipt at all: the summary alone.
    void noReceiptsNoMorePages()
    {
        const QList<Expense> expenses {expense(QStringLiteral("Transport"), 12)};
        QCOMPARE(readPdf(SitePdf::expensesWithReceipts(site(), expenses)).pages.size(), 1);
    }

    // A hundred phone photos of receipts (1200 × 1600, JPEG, about 0.5 MB
    // each) give a file that can still be sent by e-mail.
    void hundredReceiptsStayUnderTenMegabytes()
    {
        QList<Expense> expenses;
        qsizetype photoBytes = 0;
        // Different seeds make a hundred different photos, so the file cannot stay small by
        // storing one repeated picture once.
        for (quint32 i = 0; i < 100; ++i) {
            expenses << expense(QStringLiteral("Matériel"), i + 1.0);
            expenses.last().photo = receiptPhoto(i + 1);
            // Four Base64 characters carry three bytes, so this is the size of the JPEG data
            // itself.
            photoBytes += expenses.last().photo.size() * 3 / 4;
        }
        // Makes sure the limit below means something: with over 30 million bytes going in, a PDF
        // that kept the photos as they are could not come out under 10 million.
        QVERIFY(photoBytes > 30'000'000);
        const QByteArray pdf = SitePdf::expensesWithReceipts(site(), expenses);
        // The summary's length is measured rather than assumed; the receipts then add 100 / 2 = 50
        // pages.
        const qsizetype summaryPages = readPdf(SitePdf::expenses(site(), expenses)).pages.size();
        QCOMPARE(readPdf(pdf).pages.size(), summaryPages + 50);
        QVERIFY2(pdf.size() < 10'000'000, QByteArray::number(pdf.size()));
    }
};

// The Q_OBJECT class is declared in a source file, so the generated moc code is included at the
// end, where the class is known.
VELMOR_TEST_MAIN(TestSitePdf)
#include "test_site_pdf.moc"
