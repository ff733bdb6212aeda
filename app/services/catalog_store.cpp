#include "catalog_store.h"

#include "clock.h"
#include "db.h"
#include "format.h"
#include "settings.h"
#include "store_reader.h"

#include <QFileInfo>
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

// A connection of its own to the program's file that may write, for storing
// a catalogue away from the window's thread. Made, used and dropped on one
// thread, as Qt's connections require. While it writes, a write of the
// window's connection waits for it (SQLite's busy timeout).
class ArticleWriter : public RowReader
{
public:
    explicit ArticleWriter(const QString &filePath)
        : m_name(uniqueConnectionName())
    {
        // SQLite would make an empty file where there is none.
        if (filePath.isEmpty() || !QFileInfo::exists(filePath))
            throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(filePath);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!m_db.open()) {
            const DbError error = errorOf(m_db.lastError());
            close();
            throw error;
        }
    }
    ~ArticleWriter() override { close(); }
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
    void transaction(const std::function<void()> &work)
    {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            work();
            execute(QStringLiteral("COMMIT"));
        } catch (...) {
            m_db.rollback();
            throw;
        }
    }

private:
    void execute(const QString &sql)
    {
        QSqlQuery statement = prepared(sql);
        run(statement, {});
    }

    void close()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    QString m_name; // of the connection, unique to this writer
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

// "INSERT [OR REPLACE] INTO products (a, b) VALUES (?, ?)" for the columns.
QString insertSql(const ColumnMap &columns, OnConflict conflict)
{
    const QString verb = conflict == OnConflict::replace ? QStringLiteral("INSERT OR REPLACE")
                                                         : QStringLiteral("INSERT");
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), columns.size());
    return QStringLiteral("%1 INTO products (%2) VALUES (%3)")
        .arg(verb, columns.keys().join(QStringLiteral(", ")),
             placeholders.join(QStringLiteral(", ")));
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
    QSqlQuery remove = writer.prepared(QStringLiteral("DELETE FROM products WHERE remote_id LIKE ?"));
    writer.run(remove, {QStringLiteral("XL:%")});
    if (products.isEmpty())
        return;
    // Every article has the same columns: one statement for all.
    QSqlQuery insert
        = writer.prepared(insertSql(makerColumns(products.first()), OnConflict::replace));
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
    QSqlQuery insert = writer.prepared(insertSql(importedColumns(products.first()), OnConflict::fail));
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
            ids.insert(key, insert.lastInsertId().toLongLong());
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
    const QString path = AppDb::instance().filePath();
    const int count = int(products.size());
    ++writers;
    const auto done = qScopeGuard([] { --writers; });
    co_await runOnWorker([&] {
        ArticleWriter writer(path);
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
