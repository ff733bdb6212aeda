#pragma once

#include "column_map.h"
#include "main.h"
#include "models.h"
#include "sql_dialect.h"
#include "store_address.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QTimer;

namespace velmor {

// A statement the database refused, or a file that could not be opened. what()
// is the whole readable message (SQLite's own text, then the statement).
class VELMOR_APP_EXPORT DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &sqliteText, const QString &statement = {});

    // SQLite's (or the driver's) explanation, e.g. "duplicate column name: labor_mode".
    QString sqliteText() const { return m_sqliteText; }
    // The statement that failed; empty when no statement was running.
    QString statement() const { return m_statement; }

private:
    QString m_sqliteText;
    QString m_statement;
};

// A save refused because another workstation saved the same record since it
// was read; what() says so in the record's words ("Ce devis a été modifié sur
// un autre poste."). Nothing was stored.
class VELMOR_APP_EXPORT StaleRecord : public DbError
{
public:
    explicit StaleRecord(const QString &message)
        : DbError(message)
    {
    }
};

// A statement the server could not answer: it stopped, restarted or the
// network is cut. Nothing of its transaction was stored; what() says so in
// the person's words, and the next statement opens the connection again.
class VELMOR_APP_EXPORT ServerAway : public DbError
{
public:
    explicit ServerAway(const QString &reason, const QString &statement = {});
};

// How a refused save names its record: "Ce devis a été modifié sur un autre
// poste." and "Ce devis a été supprimé sur un autre poste."
struct StaleTexts
{
    QString modified;
    QString deleted;
};

// Those of the records of `table` an editor keeps (quotes, invoices,
// clients, articles, sites, their reports, tasks and expenses).
VELMOR_APP_EXPORT const StaleTexts &staleTexts(const QString &table);

// A record as an editor read it, and the revision it was read at.
template<typename Record> struct Revised
{
    Record record;
    qint64 revision = 0;
};

// What a refused change says to the person: SQLite's reason without the
// statement for a DbError, the error's own text otherwise.
VELMOR_APP_EXPORT QString refusalReason(const std::exception &error);

// A quote of the list with the total computed from its stored lines.
using QuoteWithTotal = std::pair<Quote, double>;

// The articles a list shows: those whose name, reference or category holds
// `search` (all when empty), of one origin (`zelmaq` true: the maker's, false:
// the user's own, none: both) and, when given, of exactly that category.
struct ProductFilter
{
    QString search;
    std::optional<bool> zelmaq;
    std::optional<QString> category;
};

// A statement and the values bound to its placeholders, in order.
struct SqlStatement
{
    QString sql;
    QVariantList args;
};

// The reads of one connection to the program's file: each result row as a
// column map, or converted to records. The store's own connection is one; a
// worker thread's read-only connection (StoreReader) is another.
class VELMOR_APP_EXPORT RowReader
{
public:
    virtual ~RowReader() = default;

    // Calls `row` for each result row; the map is only valid during the call,
    // and `row` must not run statements itself.
    virtual void forEachRow(const QString &sql, const QVariantList &args,
                            const std::function<void(const ColumnMap &)> &row)
        = 0;

    // Each result row converted by `convert`, in order.
    template<typename Item, typename Convert>
    QList<Item> collect(const QString &sql, const QVariantList &args, Convert convert)
    {
        // Appending large records to a QList one by one reallocates and moves
        // them again and again (it tripled the time of the quote list); a
        // deque grows without moving and is moved out once.
        std::deque<Item> items;
        forEachRow(sql, args, [&](const ColumnMap &row) { items.push_back(convert(row)); });
        QList<Item> result;
        result.reserve(qsizetype(items.size()));
        std::move(items.begin(), items.end(), std::back_inserter(result));
        return result;
    }
    // Each result row read with Record::fromMap.
    template<typename Record>
    QList<Record> records(const QString &sql, const QVariantList &args = {})
    {
        return collect<Record>(sql, args, &Record::fromMap);
    }

protected:
    // Calls `row` for each row of `statement`, which has just been executed
    // from `sql`, and finishes it, also when an error ends the reading.
    static void readRows(QSqlQuery &statement, const QString &sql,
                         const std::function<void(const ColumnMap &)> &row);
    // The error of a statement (`sql`) or of a connection (no `sql`).
    static DbError errorOf(const QSqlError &error, const QString &sql = {});
};

// The program's store and its connection, with the queries of the quote side:
// one file on this computer, or a database on the firm's server (the same
// tables and queries; SqlDialect says what differs). Every call runs at once
// on the calling thread; every value goes into the statement as a bound
// parameter: a text as a text, even when empty or null, and an invalid
// QVariant as NULL.
class VELMOR_APP_EXPORT AppDb : public RowReader
{
public:
    static constexpr int schemaVersion = 3;
    // The version of the tables the program adds to the file (the invoices),
    // kept apart so that the file's own version, and what another copy of the
    // program reads, do not change.
    static constexpr int addedTablesVersion = 5;

    static AppDb &instance();

    // Opens velmor.db in `directory` (the user's application data folder when
    // empty), creating the folder and the file if needed, and brings the schema
    // to version 3 in one exclusive transaction. Any failure leaves the file as
    // it was, closes the connection and throws DbError. An open store is closed
    // first, so tests can move to a fresh file.
    void init(const QString &directory = {});
    // Opens the file at `path` as init() opens velmor.db, with the same
    // checks and upgrades.
    void initFile(const QString &path);
    // Opens the store at `address`, a file or a server database, as init()
    // opens velmor.db: an empty server database gets the tables.
    void initAt(const StoreAddress &address);
    void close();
    bool isOpen() const;
    // Whether the server's connection was lost: statements are refused
    // (ServerAway) until the server answers again.
    bool isLost() const { return m_lost; }
    // The store's file; empty when the store is on a server.
    QString filePath() const;
    StoreAddress address() const { return m_address; }
    const SqlDialect &dialect() const { return *m_dialect; }

    // Operations on the connection, shared with Settings, SiteDb and the
    // catalogue import. Table and column names come from the program, never
    // from outside input.
    void execute(const QString &sql, const QVariantList &args = {});
    QList<ColumnMap> query(const QString &sql, const QVariantList &args = {});
    void forEachRow(const QString &sql, const QVariantList &args,
                    const std::function<void(const ColumnMap &)> &row) override;
    // SELECT * FROM `table` [WHERE `where`] [ORDER BY `orderBy`].
    static QString selectSql(const QString &table, const QString &where = {},
                             const QString &orderBy = {});
    QList<ColumnMap> select(const QString &table, const QString &where = {},
                            const QVariantList &whereArgs = {}, const QString &orderBy = {});

    // Runs a CREATE TABLE or CREATE INDEX written with the file's column types.
    void define(const QString &fileDefinition);

    // Returns the new row id.
    qint64 insert(const QString &table, const ColumnMap &values);
    // Inserts `rows`, which all have the same columns, a hundred to a
    // statement: a server is asked once rather than once a row.
    void insertRows(const QString &table, const QList<ColumnMap> &rows);
    void update(const QString &table, const ColumnMap &values, const QString &where,
                const QVariantList &whereArgs);
    void remove(const QString &table, const QString &where, const QVariantList &whereArgs);
    // Runs `work` between BEGIN and COMMIT; an exception from `work` or from
    // COMMIT rolls everything back and reaches the caller. The transaction
    // waits for other writers before it reads (what it reads, it may write).
    // Inside a transaction, `work` joins it: all of it commits or none.
    void transaction(const std::function<void()> &work);
    // Runs `work`, whose writes the other workstations hear of as a change of
    // `change` rather than of the tables they write: a setting names its key,
    // so that they read that key alone again (Settings::changeOf).
    void announcing(const QString &change, const std::function<void()> &work);

    // Inside a transaction: locks row `id` of `table` until the transaction
    // ends, so that what is read of it and of what hangs on it holds until
    // the commit (a file is locked whole already); false when there is no
    // such row. Rows are locked in the order quote, invoice, so that two
    // workstations never wait for each other.
    bool lockRow(const QString &table, qint64 id);

    // The revision of row `id` of `table`, counted by its saves (0 before
    // the first): an editor keeps the one it read the record at.
    qint64 revision(const QString &table, qint64 id);
    // Row `id` of `table` for an editor, with the revision it is read at,
    // read first: a save made between the two reads is then refused, never
    // missed. Refused (StaleRecord) when there is no such row.
    template<typename Record> Revised<Record> revised(const QString &table, qint64 id)
    {
        const qint64 seen = revision(table, id);
        const QList<Record> found
            = records<Record>(selectSql(table, QStringLiteral("id = ?")), {id});
        if (found.isEmpty())
            throw StaleRecord(staleTexts(table).deleted);
        return {found.first(), seen};
    }
    // Inside the transaction that saves row `id` of `table`: locks the row,
    // refuses with StaleRecord when it was deleted, or saved since revision
    // `*seen`, then counts this save and gives its revision. Without `seen`
    // (a save that read nothing beforehand) only a deleted row is refused.
    qint64 countSave(const QString &table, qint64 id, const qint64 *seen);
    // Saves `record` as saveRecord does, its revision counted and checked
    // by countSave, in one transaction; `*revision` follows the save.
    template<typename Record>
    void saveCounted(const QString &table, Record &record, qint64 *revision)
    {
        Record saved = record;
        qint64 counted = 0;
        transaction([&] {
            if (saved.id)
                counted = countSave(table, *saved.id, revision);
            saveRecord(table, saved);
        });
        // Only now: a rolled-back insert must not leave the record holding
        // an id that no row has.
        record = saved;
        if (revision)
            *revision = counted;
    }

    // Inserts a record without id (which then gets the new row id) or updates
    // the row of its id. Not a transaction of its own.
    template<typename Record> void saveRecord(const QString &table, Record &record)
    {
        ColumnMap values = record.toMap();
        values.remove(QStringLiteral("id"));
        if (record.id)
            update(table, values, QStringLiteral("id = ?"), {*record.id});
        else
            record.id = insert(table, values);
    }

    // Every client whose name or phone holds `search` (all when empty), by
    // name in any case, then in the order they were made.
    QList<Client> clients(const QString &search = {});
    // A page of that list: at most `limit` clients (all of them when `limit` is
    // negative) that come after `after` (its name and id), or from the first
    // one when there is none. A screen shows the list a page at a time.
    QList<Client> clientsPage(const QString &search, const Client *after, int limit);
    // A new client gets its id. With `revision`, the revision the client
    // was read at (revision()), a client saved meanwhile on another
    // workstation is refused (StaleRecord) and `*revision` follows the save;
    // a client deleted meanwhile is always refused.
    void saveClient(Client &client, qint64 *revision = nullptr);
    void deleteClient(qint64 id);

    // `zelmaq`: true for the maker's articles only, false for the user's own
    // only, none for both.
    QList<Product> products(const QString &search = {}, std::optional<bool> zelmaq = {});
    // The statement products() runs, for a reader of its own on a worker thread.
    static SqlStatement productsQuery(const QString &search = {}, std::optional<bool> zelmaq = {});
    // A page of the articles of `filter` in the list's order (category, then
    // name, then id between equal ones): at most `limit` articles (all when
    // negative) that come after `after`, or from the first one when null.
    // The page starts at the sort values of `after`, so its cost does not
    // depend on how far down the list it is.
    QList<Product> productsPage(const ProductFilter &filter, const Product *after, int limit);
    static SqlStatement productsPageQuery(const ProductFilter &filter, const Product *after,
                                          int limit);
    // The categories of the stored articles (both kinds) as stored, each once,
    // in the list's order, read with `reader` without reading the articles.
    static QStringList productCategories(RowReader &reader);
    // As saveClient.
    void saveProduct(Product &product, qint64 *revision = nullptr);
    void deleteProduct(qint64 id);

    // Every quote, newest first, each carrying one summary line worth its
    // materials sum instead of its lines, with its total.
    QList<QuoteWithTotal> quotes(const QString &search = {});
    // A page of that list: at most `limit` quotes (all of them when `limit` is
    // negative) older than the quote `beforeId`, or from the newest one when
    // there is none. Its cost grows with the page, not with the file, so a
    // screen can show the list as the person scrolls.
    QList<QuoteWithTotal> quotesPage(const QString &search, std::optional<qint64> beforeId,
                                     int limit);
    // The quote with its lines in their stored order; none when it does not exist.
    std::optional<Quote> quote(qint64 id);
    // Stores the quote and its non-empty lines in one transaction. A new quote
    // gets its id only once the transaction has committed. With `revision`,
    // the revision the quote was read at, a quote saved meanwhile on another
    // workstation is refused (StaleRecord) and `*revision` follows the save.
    void saveQuote(Quote &quote, qint64 *revision = nullptr);
    // Deletes the quote and its lines in one transaction; refused
    // (InvoiceRefused, naming them) while it has invoices, drafts included.
    void deleteQuote(qint64 id);

    // Opens the file at `path` as the store is opened, upgrades included, on
    // a connection of its own on the calling thread, and hands it to `work`;
    // closed when `work` returns or throws. Throws DbError.
    static void withFile(const QString &path, const std::function<void(AppDb &)> &work);
    // The same for the store at `address`, a file or a server database.
    static void withStore(const StoreAddress &address, const std::function<void(AppDb &)> &work);

private:
    explicit AppDb(QString connectionName);
    ~AppDb();
    AppDb(const AppDb &) = delete;
    AppDb &operator=(const AppDb &) = delete;

    static void closeAtExit();
    void migrate();
    void migrateAddedTables();
    int addedVersion();
    void runSteps(int fromVersion);
    void createTables();
    void upgrade(int fromVersion);
    // Gives each quote one summary line worth its materials, the sum of its
    // stored lines rounded as the editor rounds them, and its total.
    void summarizeLines(QList<QuoteWithTotal> &quotes);

    // A prepared statement kept for the life of the connection, executed with
    // `args`; a lost server's connection is opened again first.
    QSqlQuery &run(const QString &sql, const QVariantList &args);
    QSqlQuery &executed(const QString &sql, const QVariantList &args);
    // Finishes `statement`, which failed, and throws its error: ServerAway
    // (noting the connection lost) when the server went away, the person's
    // words when it gave up waiting, the engine's otherwise.
    [[noreturn]] void fail(QSqlQuery &statement, const QString &sql);
    void rollback();
    // The server's connection again after it was lost, and its listening;
    // every list then reads itself again.
    void reconnect();
    // Every few seconds on a server: a connection found lost is opened again
    // as soon as the server answers, asked on a worker so that the window
    // never waits for a server that is away.
    void watchConnection();
    void reopenIfAnswered(bool answered);
    void tellEverythingChanged();
    void listenToOtherWorkstations();
    // A write of `sql` to announce to the other workstations.
    void noteChange(const QString &sql);
    void announceChanges();
    // Runs `work` in a transaction begun by `begin`, committed at its end.
    void transaction(const std::function<void()> &begin, const std::function<void()> &work);
    void upgradeTransaction(const std::function<void()> &work);
    QSqlDatabase &connection();

    const QString m_connectionName;
    QSqlDatabase m_db;
    StoreAddress m_address;
    const SqlDialect *m_dialect = &SqlDialect::of(StoreEngine::sqlite);
    QHash<QString, QSqlQuery> m_statements;
    QSqlQuery m_unprepared; // the last statement the engine does not prepare
    bool m_inTransaction = false;
    bool m_lost = false; // the server's connection broke: reopened before the next statement
    std::unique_ptr<QTimer> m_watch; // the quiet check of a server's connection
    bool m_asking = false; // whether the server is back is being asked
    QSet<QString> m_changed; // tables written and not yet announced
    QString m_announcedAs; // what the writes running now are announced as, when not their table
};

} // namespace velmor
