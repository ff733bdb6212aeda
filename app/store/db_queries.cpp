// The quote side's queries of the store: clients, articles and quotes.

#include "db.h"

#include "column_read.h"
#include "invoice_db.h"
#include "store_search.h"
#include "store_sql.h"

namespace velmor {

using sql::placeholders;
using sql::withoutId;

// ---- Clients and articles

QList<Client> AppDb::clients(const QString &search)
{
    return clientsPage(search, nullptr, -1);
}

QList<Client> AppDb::clientsPage(const QString &search, const Client *after, int limit)
{
    // A name read as NULL is an empty name in the record: the page's key
    // compares it as one, or the page after such a client would skip them all.
    const QString sortName = m_dialect->caseless(QStringLiteral("COALESCE(name, '')"));
    QStringList conditions;
    QVariantList args;
    addSearchCondition(conditions, args, {QStringLiteral("name"), QStringLiteral("phone")}, search);
    if (after) {
        conditions << QStringLiteral("(%1 > %2 OR (%1 = %2 AND id > ?))")
                          .arg(sortName, m_dialect->caseless(QStringLiteral("?")));
        args << after->name << after->name << after->id.value_or(0);
    }
    const QString sql
        = selectSql(QStringLiteral("clients"), conditions.join(QStringLiteral(" AND ")),
                    sortName + QStringLiteral(", id"))
        + QStringLiteral(" LIMIT ?");
    args << sql::limitValue(limit);
    return records<Client>(sql, args);
}

void AppDb::saveClient(Client &client, qint64 *revision)
{
    saveCounted(QStringLiteral("clients"), client, revision);
}

void AppDb::deleteClient(qint64 id)
{
    remove(QStringLiteral("clients"), QStringLiteral("id = ?"), {id});
}

QList<Product> AppDb::products(const QString &search, std::optional<bool> zelmaq)
{
    return productsPage({search, zelmaq, std::nullopt}, nullptr, -1);
}

SqlStatement AppDb::productsQuery(const QString &search, std::optional<bool> zelmaq)
{
    return productsPageQuery({search, zelmaq, std::nullopt}, nullptr, -1);
}

QList<Product> AppDb::productsPage(const ProductFilter &filter, const Product *after, int limit)
{
    const SqlStatement statement = productsPageQuery(filter, after, limit);
    return records<Product>(statement.sql, statement.args);
}

SqlStatement AppDb::productsPageQuery(const ProductFilter &filter, const Product *after, int limit)
{
    QStringList conditions;
    QVariantList args;
    addSearchCondition(
        conditions, args,
        {QStringLiteral("name"), QStringLiteral("reference"), QStringLiteral("category")},
        filter.search);
    if (filter.zelmaq)
        conditions << (*filter.zelmaq ? QStringLiteral("remote_id IS NOT NULL")
                                      : QStringLiteral("remote_id IS NULL"));
    if (filter.category) {
        conditions << QStringLiteral("category = ?");
        args << *filter.category;
    }
    // Equal categories and names are told apart by the id, so that a page
    // boundary between two of them neither repeats nor skips an article.
    if (after) {
        conditions << QStringLiteral("(category, name, id) > (?, ?, ?)");
        args << after->category << after->name << after->id.value_or(0);
    }
    QString sql = selectSql(QStringLiteral("products"), conditions.join(QStringLiteral(" AND ")),
                            QStringLiteral("category, name, id"));
    sql += QStringLiteral(" LIMIT ?");
    args << sql::limitValue(limit);
    return {sql, args};
}

QStringList AppDb::productCategories(RowReader &reader)
{
    QStringList categories;
    reader.forEachRow(QStringLiteral("SELECT DISTINCT category FROM products ORDER BY category"),
                      {}, [&](const ColumnMap &row) {
                          categories << row.value(QStringLiteral("category")).toString();
                      });
    return categories;
}

void AppDb::saveProduct(Product &product, qint64 *revision)
{
    saveCounted(QStringLiteral("products"), product, revision);
}

void AppDb::deleteProduct(qint64 id)
{
    remove(QStringLiteral("products"), QStringLiteral("id = ?"), {id});
}

// ---- Quotes

QList<QuoteWithTotal> AppDb::quotes(const QString &search)
{
    return quotesPage(search, std::nullopt, -1);
}

QList<QuoteWithTotal> AppDb::quotesPage(const QString &search, std::optional<qint64> beforeId,
                                        int limit)
{
    // The next page starts below the last id shown (SQLite then seeks to it)
    // rather than counting its way past the rows already shown.
    QString sql = QStringLiteral("SELECT q.* FROM quotes q");
    QStringList conditions;
    QVariantList args;
    addSearchCondition(
        conditions, args,
        {QStringLiteral("q.number"), QStringLiteral("q.client_name"), QStringLiteral("q.subject")},
        search);
    if (beforeId) {
        conditions << QStringLiteral("q.id < ?");
        args << *beforeId;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY q.id DESC LIMIT ?");
    args << sql::limitValue(limit);

    QList<QuoteWithTotal> page = collect<QuoteWithTotal>(sql, args, [](const ColumnMap &row) {
        return QuoteWithTotal {Quote::fromMap(row), 0};
    });
    summarizeLines(page);
    return page;
}

void AppDb::summarizeLines(QList<QuoteWithTotal> &quotes)
{
    // The lines are read by their quote_id index, a bounded number of quotes
    // at a time, so that a page reads only its own quotes' lines.
    constexpr qsizetype idsPerRead = 500;
    QHash<qint64, QList<QuoteItem>> lines;
    for (qsizetype first = 0; first < quotes.size(); first += idsPerRead) {
        QVariantList ids;
        for (qsizetype i = first; i < std::min(first + idsPerRead, quotes.size()); ++i)
            ids << *quotes.at(i).first.id;
        const QString sql = QStringLiteral("SELECT quote_id, qty, unit_price FROM quote_items "
                                           "WHERE quote_id IN (%1)")
                                .arg(placeholders(ids.size()));
        forEachRow(sql, ids, [&](const ColumnMap &row) {
            QuoteItem item;
            item.qty = row.value(QStringLiteral("qty")).toDouble();
            item.unitPrice = row.value(QStringLiteral("unit_price")).toDouble();
            lines[row.value(QStringLiteral("quote_id")).toLongLong()] << item;
        });
    }
    for (auto &[quote, total] : quotes) {
        quote.items = lines.value(*quote.id);
        QuoteItem summary; // a blank line of 1 "pce"
        summary.unitPrice = quote.materials();
        quote.items = {summary};
        total = quote.total();
    }
}

std::optional<Quote> AppDb::quote(qint64 id)
{
    const QList<ColumnMap> rows = select(QStringLiteral("quotes"), QStringLiteral("id = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    Quote quote = Quote::fromMap(rows.first());
    quote.items
        = records<QuoteItem>(selectSql(QStringLiteral("quote_items"),
                                       QStringLiteral("quote_id = ?"), QStringLiteral("position")),
                             {id});
    return quote;
}

void AppDb::saveQuote(Quote &quote, qint64 *revision)
{
    std::optional<qint64> id = quote.id;
    qint64 saved = 0;
    transaction([&] {
        if (id) {
            saved = countSave(QStringLiteral("quotes"), *id, revision);
            update(QStringLiteral("quotes"), withoutId(quote.toMap()), QStringLiteral("id = ?"),
                   {*id});
            remove(QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {*id});
        } else {
            id = insert(QStringLiteral("quotes"), withoutId(quote.toMap()));
        }
        QList<ColumnMap> lines = sql::storedLines(quote.items, QStringLiteral("quote_id"), *id);
        for (ColumnMap &line : lines)
            line.insert(QStringLiteral("kind"), QStringLiteral("material"));
        insertRows(QStringLiteral("quote_items"), lines);
    });
    // Only now: a rolled-back insert must not leave the quote holding an id
    // that no row has.
    quote.id = id;
    if (revision)
        *revision = saved;
}

void AppDb::deleteQuote(qint64 id)
{
    transaction([&] {
        // Locked first: a save of it, or an invoice made of it, meanwhile on
        // another workstation either ends before or finds it gone.
        lockRow(QStringLiteral("quotes"), id);
        // Its invoices keep its number; an issued one must keep its quote.
        const QList<ColumnMap> invoices = query(
            QStringLiteral("SELECT number FROM invoices WHERE quote_id = ? ORDER BY id"), {id});
        if (!invoices.isEmpty()) {
            QStringList names;
            for (const ColumnMap &invoice : invoices) {
                const QString number = invoice.value(QStringLiteral("number")).toString();
                names << (number.isEmpty() ? QStringLiteral("un brouillon") : number);
            }
            throw InvoiceRefused(
                QStringLiteral("Ce devis ne peut pas être supprimé : il est facturé (%1).")
                    .arg(names.join(QStringLiteral(", "))));
        }
        remove(QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {id});
        remove(QStringLiteral("quotes"), QStringLiteral("id = ?"), {id});
    });
}

} // namespace velmor
