#pragma once

#include "main.h"
#include "models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace velmor {

// A spreadsheet the import cannot read (not a workbook, a broken character
// reference, a workbook too large to unpack). what() says why, in French.
class VELMOR_APP_EXPORT CatalogImportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A file of more articles than a catalogue may hold, refused as soon as the
// reading passes the bound. what() is the whole sentence for the person.
class VELMOR_APP_EXPORT CatalogTooLargeError : public CatalogImportError
{
public:
    explicit CatalogTooLargeError(int limit);
};

// The catalogue spreadsheet: one article per row, an optional header row
// naming the columns (designation, reference, category, unit, price,
// currency) in any order. Read from an XLSX workbook or from delimited text
// (CSV, TXT), for the person's own import and for the maker's download;
// saveArticles (catalog_store.h) stores what it gives.
class VELMOR_APP_EXPORT CatalogImport
{
public:
    // A sheet: rows of cell texts, column 1 first; rows may differ in length.
    using Rows = QList<QStringList>;
    enum class Field { name, reference, category, unit, price, currency };

    // The most articles a catalogue may hold: far above any maker's price
    // list, and few enough to read and store in a moment.
    static constexpr int articleLimit = 100'000;

    // What a sheet gives: its articles, and what became of its rows.
    struct Articles
    {
        QList<Product> products;
        // The rows of articles that hold any text (the header and blank rows
        // are not counted)...
        int rowsRead = 0;
        // ...and those of them left out for a blank designation.
        int rowsSkipped = 0;
    };

    // The articles of the file, nothing stored. A name ending in ".xlsx" (any
    // case) is read as a workbook, anything else as delimited text. An empty
    // currency cell gives `defaultCurrency`. Throws CatalogImportError for a
    // file it cannot read, CatalogTooLargeError as soon as more than `limit`
    // rows of articles are read. Safe on any thread: it touches no store.
    static Articles parse(const QByteArray &bytes, const QString &fileName,
                          const QString &defaultCurrency, int limit = articleLimit);

    // The steps of parse, for the tests.
    static Rows readCsv(const QByteArray &bytes);
    static Rows readXlsx(const QByteArray &bytes);
    // Column letters to a column number from 0 ("A" 0, "Z" 25, "AA" 26); none
    // beyond the last column a spreadsheet can have (XFD).
    static std::optional<int> col(QStringView letters);
    static Articles toProducts(const Rows &rows, const QString &defaultCurrency,
                               int limit = articleLimit);
    static std::optional<Field> field(const QString &header);
    static QString norm(const QString &text);
    static double price(const QString &text);
};

} // namespace velmor
