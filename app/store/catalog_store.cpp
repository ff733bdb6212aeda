#include "catalog_store.h"

#include "clock.h"
#include "db.h"
#include "format.h"
#include "settings.h"
#include "store_reader.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <utility>

namespace velmor {

namespace {

QString uniqueConnectionName()
{
    static std::atomic<quint64> writers {0};
    return QStringLiteral("velmor-catalog-writer-%1").arg(++writers);
}

// A connection of its own to the store that may write, for storing a
// catalogue away from the window's thread. Made, used and dropped on one
// thread, as Qt's connections require. While it writes, a write of the
// window's connection waits for it.
class ArticleWriter : public RowReader
{
public:
    explicit ArticleWriter(const StoreAddress &address)
        : m_dialect(SqlDialect::of(address.engine))
        , m_db(m_dialect.open(uniqueConnectionName(), address, Access::write))
    {
    }
    ~ArticleWriter() override { SqlDialect::close(m_db); }
    ArticleWriter(const ArticleWriter &) = delete;
    ArticleWriter &operator=(const ArticleWriter &) = delete;

    void forEachRow(const QString &sql, const QVariantList &args,
                    const std::function<void(const ColumnMap &)> &row) override
    {
        QSqlQuery statement = prepared(sql);
        run(statement, args);
        readRows(statement, sql, row);
    }

    // A statement to run once or many times with run().
    QSqlQuery prepared(const QString &sql)
    {
        QSqlQuery statement(m_db);
        statement.setForwardOnly(true);
        if (!statement.prepare(sql))
            throw errorOf(statement.lastError(), sql);
        return statement;
    }

    void run(QSqlQuery &statement, const QVariantList &args)
    {
        for (qsizetype i = 0; i < args.size(); ++i)
            statement.bindValue(int(i), args.at(i));
        if (!statement.exec())
            throw errorOf(statement.lastError(), statement.lastQuery());
    }

    // Runs `work` between BEGIN and COMMIT; an exception from either rolls
    // everything back and reaches the caller. The lock is taken first, so
    // that the window's connection never finds a half-written catalogue.
    // The other workstations are told of the articles once it commits.
    void transaction(const std::function<void()> &work)
    {
        execute(m_dialect.beginWrite());
        try {
            work();
            m_dialect.announce(*this, {QStringLiteral("products")});
            execute(QStringLiteral("COMMIT"));
        } catch (...) {
            m_db.rollback();
            throw;
        }
    }

private:
    void execute(const QString &sql)
    {
        QSqlQuery statement(m_db);
        if (!statement.exec(sql))
            throw errorOf(statement.lastError(), sql);
    }

    const SqlDialect &m_dialect;
    QSqlDatabase m_db;
};

// What an import writes of an article: everything but its id and remote id.
ColumnMap importedColumns(const Product &product)
{
    ColumnMap columns = product.toMap();
    columns.remove(QStringLiteral("id"));
    columns.remove(QStringLiteral("remote_id"));
    return columns;
}

// "INSERT INTO products (a, b) VALUES (?, ?) RETURNING id" for the columns;
// an article of the maker's already stored under the same key is updated.
QString insertSql(const ColumnMap &columns)
{
    const QStringList names = columns.keys();
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), columns.size());
    QString sql
        = QStringLiteral("INSERT INTO products (%1) VALUES (%2)")
              .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    if (names.contains(QStringLiteral("remote_id"))) {
        QStringList updates;
        for (const QString &name : names)
            updates << QStringLiteral("%1 = excluded.%1").arg(name);
        sql += QStringLiteral(" ON CONFLICT (remote_id) DO UPDATE SET ")
            + updates.join(QStringLiteral(", "));
    }
    return sql + QStringLiteral(" RETURNING id");
}

// The maker's key of an article: its reference, or its name without one.
QString makerRemoteId(const Product &product)
{
    const QString reference = product.reference.trimmed();
    return QStringLiteral("XL:")
        + (reference.isEmpty() ? product.name.trimmed() : reference).toUpper();
}

ColumnMap makerColumns(const Product &product)
{
    ColumnMap columns = importedColumns(product);
    columns.insert(QStringLiteral("remote_id"), makerRemoteId(product));
    return columns;
}

void replaceMakerArticles(ArticleWriter &writer, const QList<Product> &products)
{
    QSqlQuery remove
        = writer.prepared(QStringLiteral("DELETE FROM products WHERE remote_id LIKE ?"));
    writer.run(remove, {QStringLiteral("XL:%")});
    if (products.isEmpty())
        return;
    // Every article has the same columns: one statement for all.
    QSqlQuery insert = writer.prepared(insertSql(makerColumns(products.first())));
    for (const Product &product : products)
        writer.run(insert, makerColumns(product).values());
}

using NameAndReference = std::pair<QString, QString>;

// The oldest own article of each name and reference.
QHash<NameAndReference, qint64> ownArticleIds(RowReader &reader)
{
    QHash<NameAndReference, qint64> ids;
    reader.forEachRow(
        QStringLiteral("SELECT id, name, reference FROM products WHERE remote_id IS "
                       "NULL AND name IS NOT NULL AND reference IS NOT NULL ORDER BY id"),
        {}, [&](const ColumnMap &row) {
            const NameAndReference key {row.value(QStringLiteral("name")).toString(),
                                        row.value(QStringLiteral("reference")).toString()};
            if (!ids.contains(key))
                ids.insert(key, row.value(QStringLiteral("id")).toLongLong());
        });
    return ids;
}

// Name and reference have no index: one read of the own articles beforehand
// keeps a large import from scanning the whole table once per row.
void mergeOwnArticles(ArticleWriter &writer, const QList<Product> &products)
{
    if (products.isEmpty())
        return;
    QHash<NameAndReference, qint64> ids = ownArticleIds(writer);
    const QStringList columns = importedColumns(products.first()).keys();
    QSqlQuery insert = writer.prepared(insertSql(importedColumns(products.first())));
    QSqlQuery update = writer.prepared(QStringLiteral("UPDATE products SET %1 = ? WHERE id = ?")
                                           .arg(columns.join(QStringLiteral(" = ?, "))));
    for (const Product &product : products) {
        QVariantList values = importedColumns(product).values();
        const NameAndReference key {product.name, product.reference};
        if (const auto found = ids.constFind(key); found != ids.constEnd()) {
            values.append(*found);
            writer.run(update, values);
        } else {
            writer.run(insert, values);
            insert.next();
            ids.insert(key, insert.value(0).toLongLong());
            insert.finish();
        }
    }
}

// How many saveArticles are writing; only the window's thread changes it.
int writers = 0;

} // namespace

bool articlesBeingStored()
{
    return writers > 0;
}

QCoro::Task<int> saveArticles(QList<Product> products, bool fromMaker)
{
    const StoreAddress address = AppDb::instance().address();
    const int count = int(products.size());
    ++writers;
    const auto done = qScopeGuard([] { --writers; });
    co_await runOnWorker([&] {
        ArticleWriter writer(address);
        writer.transaction([&] {
            if (fromMaker)
                replaceMakerArticles(writer, products);
            else
                mergeOwnArticles(writer, products);
        });
        // Freed here rather than on the window's thread, when the caller
        // handed over its list.
        products = {};
    });
    if (fromMaker)
        Settings::instance().set(QStringLiteral("catalog_last_sync_local"),
                                 toIsoText(Clock::now()));
    co_return count;
}

} // namespace velmor
