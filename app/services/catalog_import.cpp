#include "catalog_import.h"

#include "format.h"
#include "workbook_reader.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace velmor {

namespace {

using Field = CatalogImport::Field;
using Rows = CatalogImport::Rows;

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
void splitDelimited(QStringView text, QChar delimiter, const TakeRow &take)
{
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
            take(std::exchange(row, {}));
        } else {
            field += c;
        }
        fieldStarts = !quoted && (c == delimiter || c == u'\n' || c == u'\r');
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        take(row);
    }
}

void readDelimited(const QByteArray &bytes, const TakeRow &take)
{
    const QString text = decodeText(bytes);
    splitDelimited(text, delimiterOf(text), take);
}

// The rows a reading gives, all kept.
Rows collected(const std::function<void(const TakeRow &)> &read)
{
    Rows rows;
    read([&](const QStringList &row) { rows.append(row); });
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

// Turns the rows of a sheet into articles as they are read, so that only the
// articles are kept: the first row names the columns when it names the
// designation's; otherwise the columns are in their usual order and it is an
// article already.
class ArticleCollector
{
public:
    ArticleCollector(const QString &defaultCurrency, int limit)
        : m_defaultCurrency(defaultCurrency)
        , m_limit(limit)
    {
    }

    void take(const QStringList &row)
    {
        if (!m_columns) {
            m_columns = headerColumns(row);
            if (columnOf(*m_columns, Field::name) >= 0)
                return;
            m_columns = positionalColumns;
        }
        if (isBlank(row))
            return;
        if (++m_articles.rowsRead > m_limit)
            throw CatalogTooLargeError(m_limit);
        Product product;
        product.name = text(row, Field::name);
        if (product.name.isEmpty()) {
            ++m_articles.rowsSkipped;
            return;
        }
        product.reference = text(row, Field::reference);
        product.category = text(row, Field::category);
        const QString unit = text(row, Field::unit);
        product.unit = unit.isEmpty() ? QStringLiteral("pce") : unit;
        product.price = CatalogImport::price(text(row, Field::price));
        const QString currency = text(row, Field::currency);
        product.currency = currency.isEmpty() ? m_defaultCurrency : currency.toUpper();
        m_articles.products.append(product);
    }

    CatalogImport::Articles articles() && { return std::move(m_articles); }

private:
    QString text(const QStringList &row, Field field)
    {
        return cellText(row, columnOf(*m_columns, field));
    }

    QString m_defaultCurrency;
    int m_limit;
    std::optional<Columns> m_columns;
    CatalogImport::Articles m_articles;
};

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

} // namespace

CatalogTooLargeError::CatalogTooLargeError(int limit)
    : CatalogImportError(QStringLiteral("Le fichier dépasse %1.")
                             .arg(counted(limit, QStringLiteral("article"),
                                          QStringLiteral("articles")))
                             .toStdString())
{
}

CatalogImport::Articles CatalogImport::parse(const QByteArray &bytes, const QString &fileName,
                                             const QString &defaultCurrency, int limit)
{
    ArticleCollector collector(defaultCurrency, limit);
    const TakeRow take = [&](const QStringList &row) { collector.take(row); };
    if (fileName.toLower().endsWith(QStringLiteral(".xlsx")))
        readWorkbook(bytes, take);
    else
        readDelimited(bytes, take);
    return std::move(collector).articles();
}

CatalogImport::Rows CatalogImport::readCsv(const QByteArray &bytes)
{
    return collected([&](const TakeRow &take) { readDelimited(bytes, take); });
}

CatalogImport::Rows CatalogImport::readXlsx(const QByteArray &bytes)
{
    return collected([&](const TakeRow &take) { readWorkbook(bytes, take); });
}

std::optional<int> CatalogImport::col(QStringView letters)
{
    return workbookColumn(letters);
}

CatalogImport::Articles CatalogImport::toProducts(const Rows &rows, const QString &defaultCurrency,
                                                  int limit)
{
    ArticleCollector collector(defaultCurrency, limit);
    for (const QStringList &row : rows)
        collector.take(row);
    return std::move(collector).articles();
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
