// The catalogue: a maker's workbook of 5 000 articles read and stored as the
// download stores it, and the same articles as a CSV file imported as the
// person's own, each into a fresh store; 100 000 articles stored; the
// longest the window's thread is held while the catalogue page imports a
// workbook of 50 000 articles; a hostile workbook of 5 million one-cell rows
// refused, with the memory its reading took; then the catalogue screen over
// 20 000 articles: its first screen, and one keystroke of a search.

#include "catalog_import.h"
#include "catalog_screen.h"
#include "catalog_store.h"
#include "db.h"
#include "fake_ui.h"
#include "temp_store.h"
#include "timing.h"
#include "workbook.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <qcorotask.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace velmor;

namespace {

constexpr int runs = 11;
const int catalogueSize = bench::sized(5000);

// One figure of this benchmark: its name and how it is measured.
struct Figure
{
    const char *name;
    std::function<double()> measure;
};

// A header row and `count` articles as a maker writes them: accents, several
// categories and units, a currency on some rows only.
CatalogImport::Rows catalogueRows(int count)
{
    const QStringList categories = {"Câblage",  "Éclairage", "Protection", "Domotique",
                                    "Sécurité", "Solaire",   "Plomberie",  "Outillage"};
    const QStringList units = {"pce", "m", "lot"};
    CatalogImport::Rows rows {{"Désignation", "Référence", "Catégorie", "Unité", "Prix", "Devise"}};
    for (int i = 0; i < count; ++i) {
        rows << QStringList {QStringLiteral("Câble rigide %1 mm² — série %2").arg(i).arg(i % 40),
                             QStringLiteral("ZQ-%1").arg(i, 5, 10, QLatin1Char('0')),
                             categories.at(i % categories.size()),
                             units.at(i % units.size()),
                             QString::number(1.5 + i * 0.25, 'f', 2),
                             i % 4 == 0 ? QStringLiteral("EUR") : QString()};
    }
    return rows;
}

QByteArray asCsv(const CatalogImport::Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(u';');
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

// Parse and save of `bytes`, each run into a fresh store made beforehand.
double importMs(const QByteArray &bytes, const QString &fileName, bool fromMaker)
{
    std::optional<test::TempStore> store;
    return bench::medianMs(
        runs,
        [&] {
            store.reset();
            store.emplace();
        },
        [&] {
            const QList<Product> products
                = CatalogImport::parse(bytes, fileName, QStringLiteral("USD")).products;
            if (QCoro::waitFor(saveArticles(products, fromMaker)) != catalogueSize) {
                std::fprintf(stderr, "%s: not every article was read\n", qPrintable(fileName));
                std::exit(1);
            }
        });
}

// The maker's articles of a catalogue of `count` rows, stored at once.
void storeCatalogue(const CatalogImport::Rows &rows)
{
    const QList<Product> products = CatalogImport::toProducts(rows, QStringLiteral("USD")).products;
    QCoro::waitFor(saveArticles(products, true));
}

// Storing the maker's catalogue at the bound, into a fresh store each run:
// the time the window's thread would be held if it stored it itself.
double storeMs(int count)
{
    const QList<Product> products
        = CatalogImport::toProducts(catalogueRows(count), QStringLiteral("USD")).products;
    std::optional<test::TempStore> store;
    return bench::medianMs(
        5,
        [&] {
            store.reset();
            store.emplace();
        },
        [&] { QCoro::waitFor(saveArticles(products, true)); });
}

// The longest time between two turns of this thread's event loop while it
// lives, as a window's thread would be held: a timer asks for a turn every
// millisecond and the longest wait between two is kept.
class LongestStall
{
public:
    LongestStall()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestMs = qMax(m_longestMs, m_sinceLastTick.nsecsElapsed() / 1e6);
            m_sinceLastTick.start();
        });
        m_sinceLastTick.start();
        m_ticks.start();
    }

    double ms() const { return qMax(m_longestMs, m_sinceLastTick.nsecsElapsed() / 1e6); }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceLastTick;
    double m_longestMs = 0;
};

// The catalogue page importing `workbook` as the person does it, from the
// file picked to the list of own articles shown again: the longest hold of
// the window's thread in it.
double importStallMs(const QByteArray &workbook, int articles)
{
    QList<double> stalls;
    for (int run = 0; run < bench::repeats(5); ++run) {
        test::TempStore store;
        test::FakeUi ui;
        ui.fileAnswers << QList<PickedFile> {{QStringLiteral("tarif.xlsx"), workbook}};
        ui.confirmAnswers << true;
        CatalogController catalog;
        catalog.setUi(&ui);
        catalog.reload();
        const LongestStall stall;
        QCoro::waitFor(catalog.importCatalog());
        stalls << stall.ms();
        if (AppDb::instance().products().size() != articles) {
            std::fprintf(stderr, "import_ui_stall: not every article was stored\n");
            std::exit(1);
        }
    }
    std::sort(stalls.begin(), stalls.end());
    return stalls[stalls.size() / 2];
}

// A workbook as a hostile server could serve it: `rows` one-cell rows, all
// the same shared text, deflated to a few hundred kilobytes; within the
// bounds on what a workbook unpacks to and on its cells.
QByteArray oneCellRows(int rows)
{
    QBuffer buffer;
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    const auto write = [&](const QString &name, const std::function<void(QuaZipFile &)> &body) {
        QuaZipFile member(&zip);
        member.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 9);
        body(member);
        member.close();
    };
    write(QStringLiteral("xl/sharedStrings.xml"),
          [](QuaZipFile &member) { member.write("<sst><si><t>Vis</t></si></sst>"); });
    write(QStringLiteral("xl/worksheets/sheet1.xml"), [&](QuaZipFile &member) {
        member.write("<worksheet><sheetData>");
        constexpr int rowsAtOnce = 10'000;
        const QByteArray chunk = QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(rowsAtOnce);
        for (int written = 0; written < rows; written += rowsAtOnce)
            member.write(chunk);
        member.write("</sheetData></worksheet>");
    });
    zip.close();
    return buffer.data();
}

// The memory the process has held at most since the last resetPeakMemory(),
// in megabytes (Linux's high-water mark of the resident set).
double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The hostile workbook read until it is refused; prints the memory the
// reading took at most, over what the process held before.
double hostileRefusedMs(const QByteArray &workbook)
{
    resetPeakMemory();
    const double before = peakMemoryMb();
    const double ms = bench::medianMs(5, [&] {
        try {
            CatalogImport::parse(workbook, QStringLiteral("catalogue-zelmaq.xlsx"),
                                 QStringLiteral("USD"));
        } catch (const CatalogTooLargeError &) {
            return;
        }
        std::fprintf(stderr, "hostile_rows_refused: the workbook was not refused\n");
        std::exit(1);
    });
    bench::print("hostile_rows_peak_memory", peakMemoryMb() - before, "MB");
    return ms;
}

const int screenCatalogueSize = bench::sized(20000);

// The catalogue screen opened on the maker's tab: categories, status line
// and the first page of rows, ready to draw.
double firstPageMs()
{
    return bench::medianMs(runs, [] {
        CatalogController catalog;
        catalog.reload();
        if (catalog.products()->rowCount() == 0) {
            std::fprintf(stderr, "catalog_first_page: no row\n");
            std::exit(1);
        }
    });
}

// One keystroke in the search: "câble 1" after "câble ".
double searchMs()
{
    CatalogController catalog;
    catalog.reload();
    return bench::medianMs(
        runs, [&] { catalog.setSearch(QStringLiteral("Câble rigide ")); },
        [&] { catalog.setSearch(QStringLiteral("Câble rigide 1")); });
}

} // namespace

int main(int argc, char **argv)
{
    bench::useHostEnvironment();
    QCoreApplication app(argc, argv);
    const CatalogImport::Rows rows = catalogueRows(catalogueSize);
    const QByteArray workbook = test::makeWorkbook(rows);
    const QByteArray csv = asCsv(rows);

    const QList<Figure> figures = {
        {"import_xlsx_5000",
         [&] { return importMs(workbook, QStringLiteral("catalogue-zelmaq.xlsx"), true); }},
        {"import_csv_5000",
         [&] { return importMs(csv, QStringLiteral("mes-articles.csv"), false); }},
        {"store_100000", [] { return storeMs(bench::sized(CatalogImport::articleLimit)); }},
        {"import_ui_stall_50000",
         [] {
             const int articles = bench::sized(50'000);
             return importStallMs(test::makeWorkbook(catalogueRows(articles)), articles);
         }},
        // Refused past the bound whatever the mode: only the rows past it are fewer.
        {"hostile_rows_refused",
         [] {
             return hostileRefusedMs(
                 oneCellRows(bench::quick() ? 2 * CatalogImport::articleLimit : 5'000'000));
         }},
    };
    for (const Figure &figure : figures)
        bench::print(figure.name, figure.measure());

    test::TempStore store;
    storeCatalogue(catalogueRows(screenCatalogueSize));
    bench::print("catalog_first_page", firstPageMs());
    bench::print("catalog_search", searchMs());
    return 0;
}
