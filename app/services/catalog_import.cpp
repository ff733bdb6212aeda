#include "catalog_import.h"

#include "clock.h"
#include "db.h"
#include "format.h"
#include "settings.h"
#include "workbook_reader.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace velmor {

namespace {

using Field = CatalogImport::Field;
using Rows = CatalogImport::Rows;

const QString productsTable = QStringLiteral("products");

// ---- Delimited text

// The bytes 0x80-0x9F as Windows-1252 reads them. Spreadsheets saved as CSV
// on Windows use that code page rather than Latin-1, whose control
// characters there would turn ’ œ € … into garbage. The five bytes the code
// page leaves undefined keep their Latin-1 reading.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = uchar(byte);
        *out++ = code >= 0x80 && code < 0xA0 ? QChar(windows1252High[code - 0x80])
                                             : QChar(char16_t(code));
    }
    return text;
}

// UTF-8 when the bytes are valid UTF-8, else Windows-1252: a text file has no
// label, and these are the two encodings spreadsheet programs save CSV in.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The one of ";", "," and tab that splits the first line into the most
// pieces; the earlier one on a tie, so ";" when none is there.
QChar delimiterOf(QStringView text)
{
    const qsizetype lineBreak = text.indexOf(u'\n');
    QStringView firstLine = lineBreak < 0 ? text : text.first(lineBreak);
    if (firstLine.endsWith(u'\r'))
        firstLine.chop(1);
    QChar best = u';';
    qsizetype most = -1;
    for (const QChar candidate : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
        const qsizetype pieces = firstLine.count(candidate);
        if (pieces > most) {
            best = candidate;
            most = pieces;
        }
    }
    return best;
}

// A double quote opens a quoted field only as the field's first character
// (a quoted field holds delimiters, line breaks and doubled quotes); anywhere
// else it is part of the text, as in « Coude 3/4" ».
Rows splitDelimited(QStringView text, QChar delimiter)
{
    Rows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarts = true;
    const qsizetype end = text.size();
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        const bool nextIsQuote = i + 1 < end && text[i + 1] == u'"';
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (nextIsQuote)
                field += text[++i];
            else
                quoted = false;
        } else if (c == u'"' && fieldStarts) {
            quoted = true;
        } else if (c == delimiter) {
            row.append(std::exchange(field, {}));
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < end && text[i + 1] == u'\n')
                ++i;
            row.append(std::exchange(field, {}));
            rows.append(std::exchange(row, {}));
        } else {
            field += c;
        }
        fieldStarts = !quoted && (c == delimiter || c == u'\n' || c == u'\r');
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

// ---- Articles

constexpr std::size_t fieldCount = 6;
// The position of each field's column, in the order of Field; -1 when the
// sheet has none.
using Columns = std::array<qsizetype, fieldCount>;
// Without a header: Désignation, Référence, Catégorie, Unité, Prix, Devise.
constexpr Columns positionalColumns = {0, 1, 2, 3, 4, 5};

qsizetype &columnOf(Columns &columns, Field field)
{
    return columns[std::size_t(field)];
}

Columns headerColumns(const QStringList &header)
{
    Columns columns;
    columns.fill(-1);
    for (qsizetype i = 0; i < header.size(); ++i) {
        const std::optional<Field> field = CatalogImport::field(header.at(i));
        if (field && columnOf(columns, *field) < 0)
            columnOf(columns, *field) = i;
    }
    return columns;
}

QString cellText(const QStringList &row, qsizetype column)
{
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

bool isBlank(const QStringList &row)
{
    return std::all_of(row.begin(), row.end(),
                       [](const QString &cell) { return cell.trimmed().isEmpty(); });
}

struct HeaderRule
{
    Field field;
    QList<QStringView> prefixes;
    QList<QStringView> words;
};

// Tried in order; the first that matches a normalised header decides.
const QList<HeaderRule> headerRules = {
    {Field::name, {u"design", u"produit", u"article", u"libelle"}, {u"nom"}},
    {Field::reference, {u"ref", u"code "}, {u"code"}},
    {Field::category, {u"categ", u"famille"}, {}},
    {Field::unit, {u"unit"}, {u"u"}},
    {Field::price, {u"prix", u"tarif"}, {u"pu"}},
    {Field::currency, {u"devise", u"monnaie"}, {}},
};

QChar withoutAccent(QChar c)
{
    switch (c.unicode()) {
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
        return u'e';
    case u'à':
    case u'â':
    case u'ä':
        return u'a';
    case u'î':
    case u'ï':
        return u'i';
    case u'ô':
    case u'ö':
        return u'o';
    case u'ù':
    case u'û':
    case u'ü':
        return u'u';
    case u'ç':
        return u'c';
    default:
        return c;
    }
}

// ---- Storing

// What an import writes of an article: everything but its id and remote id.
ColumnMap importedColumns(const Product &product)
{
    ColumnMap columns = product.toMap();
    columns.remove(QStringLiteral("id"));
    columns.remove(QStringLiteral("remote_id"));
    return columns;
}

// The maker's key of an article: its reference, or its name without one.
QString makerRemoteId(const Product &product)
{
    const QString reference = product.reference.trimmed();
    return QStringLiteral("XL:")
        + (reference.isEmpty() ? product.name.trimmed() : reference).toUpper();
}

void replaceMakerArticles(AppDb &db, const QList<Product> &products)
{
    db.remove(productsTable, QStringLiteral("remote_id LIKE ?"), {QStringLiteral("XL:%")});
    for (const Product &product : products) {
        ColumnMap columns = importedColumns(product);
        columns.insert(QStringLiteral("remote_id"), makerRemoteId(product));
        db.insert(productsTable, columns, OnConflict::replace);
    }
}

using NameAndReference = std::pair<QString, QString>;

// The oldest own article of each name and reference.
QHash<NameAndReference, qint64> ownArticleIds(AppDb &db)
{
    QHash<NameAndReference, qint64> ids;
    db.forEachRow(QStringLiteral("SELECT id, name, reference FROM products WHERE remote_id IS "
                                 "NULL AND name IS NOT NULL AND reference IS NOT NULL ORDER BY id"),
                  {}, [&](const ColumnMap &row) {
                      const NameAndReference key {
                          row.value(QStringLiteral("name")).toString(),
                          row.value(QStringLiteral("reference")).toString()};
                      if (!ids.contains(key))
                          ids.insert(key, row.value(QStringLiteral("id")).toLongLong());
                  });
    return ids;
}

// Name and reference have no index: one read of the own articles beforehand
// keeps a large import from scanning the whole table once per row.
void mergeOwnArticles(AppDb &db, const QList<Product> &products)
{
    QHash<NameAndReference, qint64> ids = ownArticleIds(db);
    for (const Product &product : products) {
        const ColumnMap columns = importedColumns(product);
        const NameAndReference key {product.name, product.reference};
        if (const auto found = ids.constFind(key); found != ids.constEnd())
            db.update(productsTable, columns, QStringLiteral("id = ?"), {*found});
        else
            ids.insert(key, db.insert(productsTable, columns));
    }
}

} // namespace

CatalogImport::Articles CatalogImport::parse(const QByteArray &bytes, const QString &fileName,
                                             const QString &defaultCurrency)
{
    const bool workbook = fileName.toLower().endsWith(QStringLiteral(".xlsx"));
    return toProducts(workbook ? readXlsx(bytes) : readCsv(bytes), defaultCurrency);
}

int CatalogImport::save(const QList<Product> &products, bool fromMaker)
{
    AppDb &db = AppDb::instance();
    db.transaction([&] {
        if (fromMaker)
            replaceMakerArticles(db, products);
        else
            mergeOwnArticles(db, products);
    });
    if (fromMaker)
        Settings::instance().set(QStringLiteral("catalog_last_sync_local"),
                                 toIsoText(Clock::now()));
    return int(products.size());
}

CatalogImport::Rows CatalogImport::readCsv(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    return splitDelimited(text, delimiterOf(text));
}

CatalogImport::Rows CatalogImport::readXlsx(const QByteArray &bytes)
{
    return readWorkbook(bytes);
}

std::optional<int> CatalogImport::col(QStringView letters)
{
    return workbookColumn(letters);
}

CatalogImport::Articles CatalogImport::toProducts(const Rows &rows, const QString &defaultCurrency)
{
    if (rows.isEmpty())
        return {};
    Columns columns = headerColumns(rows.first());
    qsizetype firstArticle = 1;
    if (columnOf(columns, Field::name) < 0) {
        columns = positionalColumns;
        firstArticle = 0;
    }
    const auto text = [&](const QStringList &row, Field field) {
        return cellText(row, columnOf(columns, field));
    };
    Articles articles;
    for (qsizetype i = firstArticle; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        if (isBlank(row))
            continue;
        ++articles.rowsRead;
        Product product;
        product.name = text(row, Field::name);
        if (product.name.isEmpty()) {
            ++articles.rowsSkipped;
            continue;
        }
        product.reference = text(row, Field::reference);
        product.category = text(row, Field::category);
        const QString unit = text(row, Field::unit);
        product.unit = unit.isEmpty() ? QStringLiteral("pce") : unit;
        product.price = price(text(row, Field::price));
        const QString currency = text(row, Field::currency);
        product.currency = currency.isEmpty() ? defaultCurrency : currency.toUpper();
        articles.products.append(product);
    }
    return articles;
}

std::optional<CatalogImport::Field> CatalogImport::field(const QString &header)
{
    const QString normalised = norm(header);
    if (normalised.isEmpty())
        return std::nullopt;
    for (const HeaderRule &rule : headerRules) {
        const bool prefixed
            = std::any_of(rule.prefixes.begin(), rule.prefixes.end(),
                          [&](QStringView prefix) { return normalised.startsWith(prefix); });
        if (prefixed || rule.words.contains(normalised))
            return rule.field;
    }
    return std::nullopt;
}

QString CatalogImport::norm(const QString &text)
{
    QString kept;
    for (const QChar c : text.toLower().trimmed()) {
        const QChar plain = withoutAccent(c);
        if ((plain >= u'a' && plain <= u'z') || plain == u' ')
            kept += plain;
    }
    return kept.trimmed();
}

double CatalogImport::price(const QString &text)
{
    QString number;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-')
            number += c;
    }
    const qsizetype lastComma = number.lastIndexOf(u',');
    const qsizetype lastPoint = number.lastIndexOf(u'.');
    if (lastComma >= 0 && lastPoint >= 0 && lastPoint < lastComma) {
        number.remove(u'.');
        number.replace(u',', u'.');
    } else if (lastComma >= 0 && lastPoint >= 0) {
        number.remove(u',');
    } else {
        number.replace(u',', u'.');
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace velmor
