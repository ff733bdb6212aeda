// The catalogue: a maker's workbook of 5 000 articles read and stored as the
// download stores it, and the same articles as a CSV file imported as the
// person's own, each into a fresh store; then the catalogue screen over
// 20 000 articles: its first screen, and one keystroke of a search.

#include "catalog_import.h"
#include "catalog_screen.h"
#include "db.h"
#include "temp_store.h"
#include "timing.h"
#include "workbook.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace velmor;

namespace {

constexpr int runs = 11;
constexpr int catalogueSize = 5000;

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
            if (CatalogImport::save(products, fromMaker) != catalogueSize) {
                std::fprintf(stderr, "%s: not every article was read\n", qPrintable(fileName));
                std::exit(1);
            }
        });
}

// The maker's articles of a catalogue of `count` rows, stored at once.
void storeCatalogue(const CatalogImport::Rows &rows)
{
    const QList<Product> products = CatalogImport::toProducts(rows, QStringLiteral("USD")).products;
    CatalogImport::save(products, true);
}

constexpr int screenCatalogueSize = 20000;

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
    };
    for (const Figure &figure : figures)
        bench::print(figure.name, figure.measure());

    test::TempStore store;
    storeCatalogue(catalogueRows(screenCatalogueSize));
    bench::print("catalog_first_page", firstPageMs());
    bench::print("catalog_search", searchMs());
    return 0;
}
