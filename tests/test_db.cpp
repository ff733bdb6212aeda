/*
 * Checks how the SQLite file is created, upgraded or refused, by setting what AppDb returns
 * against what the file holds when read from outside. A test that needs an existing file builds it
 * with writeOldFile() or RawFile, lets that connection close, and then has AppDb::init() open it.
 * Afterwards AppDb is closed, or has failed to open, and a new RawFile reads the version, the
 * names and the schema. AppDb is one shared instance, so it must be closed between tests.
 */
#include "config.h"
#include "db.h"
#include "main.h"
#include "settings.h"
#include "site_db.h"
#include "store_reader.h"
#include "temp_store.h"
#include "test_main.h"

#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <qcorotask.h>

using namespace velmor;
using velmor::test::TempStore;

namespace {

// The file seen from outside the program: a connection of its own, so the
// file can be built before the store opens it and inspected after it failed.
class RawFile
{
public:
    // qFatal() ends the whole run: a file that can't be prepared would make the later comparisons
    // meaningless. The local handle is gone when the constructor returns, which the removal in the
    // destructor relies on.
    explicit RawFile(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    // Qt wants no handle or query left on a connection when it is removed. exec() and column()
    // keep theirs as locals, so none is left here, and the file is released for AppDb.
    ~RawFile() { QSqlDatabase::removeDatabase(name()); }

    void exec(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name()));
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    QVariantList column(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name()));
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        QVariantList values;
        while (query.next())
            values << query.value(0);
        return values;
    }
    int version() const { return column(QStringLiteral("PRAGMA user_version")).first().toInt(); }
    // SQLite's own objects are left out: the sqlite_sequence table that AUTOINCREMENT brings, and
    // the automatic indexes behind UNIQUE and text primary keys. The sets below can then list just
    // the names the program creates.
    QSet<QString> names(const QString &type) const
    {
        QSet<QString> result;
        for (const QVariant &name :
             column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' "
                                   "AND name NOT LIKE 'sqlite_%'")
                        .arg(type)))
            result << name.toString();
        return result;
    }
    QSet<QString> columnsOf(const QString &table) const
    {
        QSet<QString> result;
        for (const QVariant &name :
             column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
            result << name.toString();
        return result;
    }
    // Sorted by name, so two readings can be compared as lists whatever the order of creation. A
    // column added by ALTER TABLE changes the stored text of its table and so shows up here.
    // Automatic indexes have no SQL and appear as empty entries.
    QStringList schema() const
    {
        QStringList result;
        for (const QVariant &sql :
             column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")))
            result << sql.toString();
        return result;
    }

private:
    // One name for all instances, so two RawFile objects must not be alive at once: the second
    // would replace the first one's connection. Tests that need two readings put the first in its
    // own block.
    static QString name() { return QStringLiteral("raw"); }
};

// Run in this order, with the tables before the index and the rows. The quote is the first row of
// its table and so gets id 1, which the two items refer to. It has a discount_percent of 5 and no
// column saying how that is meant; the upgrade has to make it a percentage.
const QStringList version1Schema = {
    QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)"),
    QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, remote_id TEXT "
                   "UNIQUE, name TEXT, reference TEXT, category TEXT, unit TEXT, price REAL, "
                   "currency TEXT)"),
    QStringLiteral("CREATE TABLE clients (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, phone "
                   "TEXT, email TEXT, address TEXT)"),
    QStringLiteral("CREATE TABLE quotes (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, date "
                   "TEXT, validity_days INTEGER, client_id INTEGER, client_name TEXT, client_phone "
                   "TEXT, client_email TEXT, client_address TEXT, subject TEXT, currency TEXT, "
                   "discount_percent REAL, tax_percent REAL, notes TEXT, status TEXT, "
                   "client_signature TEXT, updated_at TEXT)"),
    QStringLiteral("CREATE TABLE quote_items (id INTEGER PRIMARY KEY AUTOINCREMENT, quote_id "
                   "INTEGER, position INTEGER, kind TEXT, designation TEXT, unit TEXT, qty REAL, "
                   "unit_price REAL, product_remote_id TEXT)"),
    QStringLiteral("CREATE INDEX idx_items_quote ON quote_items(quote_id)"),
    QStringLiteral("INSERT INTO quotes (number, date, validity_days, client_name, subject, "
                   "currency, discount_percent, tax_percent, status) VALUES ('DEV-2024-0007', "
                   "'2024-05-02T00:00:00.000', 15, 'Dupont', 'Tableau', 'EUR', 5, 20, 'sent')"),
    QStringLiteral("INSERT INTO quote_items (quote_id, position, kind, designation, unit, qty, "
                   "unit_price) VALUES (1, 0, 'material', 'Disjoncteur', 'pce', 2, 100), "
                   "(1, 1, 'material', 'Câble', 'm', 10, 5)"),
};

// Complete definitions with their defaults, since ADD COLUMN gives existing rows the default. A
// version 1 quote gets 'percent' and 0 this way. The failed upgrade test repeats the first and the
// last entry word for word.
const QStringList version2Columns = {
    QStringLiteral("labor_mode TEXT DEFAULT 'percent'"),
    QStringLiteral("labor_value REAL DEFAULT 0"),
    QStringLiteral("contingency_mode TEXT DEFAULT 'percent'"),
    QStringLiteral("contingency_value REAL DEFAULT 0"),
    QStringLiteral("discount_mode TEXT DEFAULT 'percent'"),
};

// The file's own tables, which another copy of the program reads as they are.
const QSet<QString> fileTables = {
    QStringLiteral("settings"),      QStringLiteral("products"),    QStringLiteral("clients"),
    QStringLiteral("quotes"),        QStringLiteral("quote_items"), QStringLiteral("sites"),
    QStringLiteral("site_expenses"), QStringLiteral("site_tasks"),  QStringLiteral("site_reports"),
};
// What this program adds beside them, with their own version.
const QSet<QString> addedTables = {
    QStringLiteral("added_tables"),     QStringLiteral("invoices"),
    QStringLiteral("invoice_lines"),    QStringLiteral("credit_notes"),
    QStringLiteral("payments"),         QStringLiteral("number_counters"),
    QStringLiteral("record_revisions"),
};
// Must stay below the two sets it joins, as globals in one file are initialised in the order they
// are written.
const QSet<QString> allTables = fileTables + addedTables;
// A version 1 file already has idx_items_quote. The upgrade test expects the same full set as the
// first start, so the upgrade must add the others.
const QSet<QString> allIndexes = {
    QStringLiteral("idx_items_quote"),
    QStringLiteral("idx_exp_site"),
    QStringLiteral("idx_task_site"),
    QStringLiteral("idx_rep_site"),
    QStringLiteral("idx_invoices_number"),
    QStringLiteral("idx_invoices_quote"),
    QStringLiteral("idx_invoices_client"),
    QStringLiteral("idx_invoice_lines_invoice"),
    QStringLiteral("idx_invoices_owed"),
    QStringLiteral("idx_credit_notes_invoice_amount"),
    QStringLiteral("idx_payments_invoice_amount"),
    QStringLiteral("idx_payments_number"),
};
const QSet<QString> siteTables = {QStringLiteral("sites"), QStringLiteral("site_expenses"),
                                  QStringLiteral("site_tasks"), QStringLiteral("site_reports")};

// A file as an older program left it: version 1, or version 2 with the mode
// columns (the one quote then has labour as an amount of 30).
void writeOldFile(const QString &path, int version, const QStringList &extraColumns = {})
{
    // A local, so the connection is closed on return and AppDb can then open the file.
    RawFile file(path);
    for (const QString &sql : version1Schema)
        file.exec(sql);
    QStringList columns = extraColumns;
    // Replaces extraColumns, which therefore only has an effect on a version 1 file.
    if (version == 2)
        columns = version2Columns;
    for (const QString &column : std::as_const(columns))
        file.exec(QStringLiteral("ALTER TABLE quotes ADD COLUMN ") + column);
    // Values other than the defaults, so that an upgrade which reset these columns would be
    // noticed. The table has one quote, hence no WHERE.
    if (version == 2)
        file.exec(QStringLiteral("UPDATE quotes SET labor_mode = 'amount', labor_value = 30"));
    // The upgrade goes by this number, not by the columns it finds, so a version 1 file with an
    // extra column is still upgraded from 1.
    file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace

class TestDb : public QObject
{
    Q_OBJECT

private slots:
    // Runs after failed tests too, so an open store doesn't reach the next one. Some tests have
    // closed the store already, so close() must accept being called twice.
    void cleanup() { AppDb::instance().close(); }

    // ---- File, schema, upgrades

    void firstStartCreatesFolderAndSchema()
    {
        QTemporaryDir root;
        // Neither "a" nor "b" exists, so init() has to create the whole path and not just the last
        // folder.
        const QString folder = root.filePath(QStringLiteral("a/b/Velmor"));
        AppDb::instance().init(folder);
        QVERIFY(AppDb::instance().isOpen());
        const QString path = QDir(folder).filePath(QStringLiteral("velmor.db"));
        QCOMPARE(AppDb::instance().filePath(), path);
        AppDb::instance().close();

        RawFile file(path);
        // Whole sets are compared, so a table too many fails just as a missing one does.
        QCOMPARE(file.names(QStringLiteral("table")), allTables);
        QCOMPARE(file.names(QStringLiteral("index")), allIndexes);
        // A new file carries the same version as an upgraded one, so the next start has no step
        // left to run.
        QCOMPARE(file.version(), 3);
    }

    // The data folder is named after the company and the product of the host's
    // version block: %APPDATA%\<company>\velmor on Windows, where the file of
    // an earlier installation lies, and the same names under the data folder
    // of other platforms.
    void defaultFolderIsNamedLikeTheVersionBlock()
    {
        // Qt builds AppDataLocation from the organisation and application names, so they must be
        // set before the path is asked for.
        nameProgram();
#ifdef Q_OS_WIN
        // The person's own folder, only computed: nothing is created there.
        QStandardPaths::setTestModeEnabled(false);
        // The variable holds backslashes while Qt returns forward slashes; unconverted, the two
        // would never match.
        const QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
        QStandardPaths::setTestModeEnabled(true);
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                 QStringLiteral("%1/%2/velmor").arg(base, QString::fromUtf8(config::companyName)));

        // Needed before the lines below, which delete the folder with all its content. On Windows
        // test mode was just turned off, and without this the person's real data would go.
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Clears what an interrupted run may have left, so that init() starts without a folder or
        // an old file.
        QDir(folder).removeRecursively();
        AppDb::instance().init();
        QCOMPARE(AppDb::instance().filePath(), QDir(folder).filePath(QStringLiteral("velmor.db")));
        // Closed before the folder is removed, because Windows doesn't delete a file that is open.
        AppDb::instance().close();
        QDir(folder).removeRecursively();
    }

    void upgradeKeepsOldRows_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("laborMode");
        QTest::addColumn<double>("laborValue");
        // Version 1 has no labour columns, so the defaults are expected. Version 2 has 30 as an
        // amount, which must come through unchanged.
        QTest::newRow("version 1") << 1 << "percent" << 0.0;
        QTest::newRow("version 2") << 2 << "amount" << 30.0;
    }
    void upgradeKeepsOldRows()
    {
        QFETCH(int, version);
        QFETCH(QString, laborMode);
        QFETCH(double, laborValue);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("velmor.db"));
        writeOldFile(path, version);

        AppDb::instance().init(folder.path());
        const std::optional<Quote> quote = AppDb::instance().quote(1);
        // Ends the test here if the quote is missing, before the lines below use it.
        QVERIFY(quote);
        QCOMPARE(quote->number, QStringLiteral("DEV-2024-0007"));
        QCOMPARE(quote->validityDays, 15);
        // The 5 was stored as discount_percent and comes back as the discount's value, with its
        // mode checked further down.
        QCOMPARE(quote->discountValue, 5.0);
        QCOMPARE(quote->status, QuoteStatus::sent);
        QCOMPARE(storedName(quote->laborMode), laborMode);
        QCOMPARE(quote->laborValue, laborValue);
        QCOMPARE(quote->contingencyMode, AmountMode::percent);
        QCOMPARE(quote->contingencyValue, 0.0);
        QCOMPARE(quote->discountMode, AmountMode::percent);
        QCOMPARE(quote->items.size(), 2);
        // The second item is the one at position 1, the cable with a quantity of 10, so the order
        // of the lines is checked along with their content.
        QCOMPARE(quote->items.at(1).designation, QStringLiteral("Câble"));
        QCOMPARE(quote->items.at(1).qty, 10.0);
        // Closed so that RawFile reads what really reached the file.
        AppDb::instance().close();

        RawFile file(path);
        QCOMPARE(file.version(), 3);
        QCOMPARE(file.names(QStringLiteral("table")), allTables);
        QCOMPARE(file.names(QStringLiteral("index")), allIndexes);
        // The stored values, not only what the record makes of a NULL.
        QCOMPARE(file.column(QStringLiteral("SELECT labor_mode || '/' || labor_value || '/' || "
                                            "contingency_mode || '/' || contingency_value || '/' "
                                            "|| discount_mode FROM quotes")),
                 QVariantList {QStringLiteral("%1/%2/percent/0.0/percent")
                                   .arg(laborMode, laborValue == 0 ? "0.0" : "30.0")});
    }

    // The ALTER for an existing column fails: nothing of the upgrade stays,
    // not even the columns added before the failing one, and the version is
    // still 1 so the next start tries again.
    void failedUpgradeLeavesFileAsItWas_data()
    {
        QTest::addColumn<QString>("existingColumn");
        // With labor_mode present, the first ALTER already fails. With discount_mode, the fifth
        // and last, four columns have been added by then and must disappear again.
        QTest::newRow("first column") << "labor_mode TEXT DEFAULT 'percent'";
        QTest::newRow("last column") << "discount_mode TEXT DEFAULT 'percent'";
    }
    void failedUpgradeLeavesFileAsItWas()
    {
        QFETCH(QString, existingColumn);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("velmor.db"));
        // Still marked as version 1 but already holding one column of version 2, so the upgrade
        // runs into a duplicate.
        writeOldFile(path, 1, {existingColumn});
        QStringList schemaBefore;
        {
            // In a block of its own, so this connection is gone before init() opens the file and
            // before the second RawFile takes the same name.
            RawFile file(path);
            schemaBefore = file.schema();
        }

        // Caught by hand because the content of the error is checked too, not just its type.
        try {
            AppDb::instance().init(folder.path());
            QFAIL("the upgrade should have failed");
        } catch (const DbError &error) {
            // Takes the name off the definition: "labor_mode TEXT DEFAULT 'percent'" gives
            // "labor_mode", which is how SQLite names it in its message.
            const QString column = existingColumn.section(QLatin1Char(' '), 0, 0);
            QCOMPARE(error.sqliteText(), QStringLiteral("duplicate column name: ") + column);
            QCOMPARE(error.statement(),
                     QStringLiteral("ALTER TABLE quotes ADD COLUMN ") + existingColumn);
            QVERIFY(QString::fromStdString(error.what()).contains(error.sqliteText()));
            QVERIFY(QString::fromStdString(error.what()).contains(error.statement()));
        }
        QVERIFY(!AppDb::instance().isOpen());
        // Reading from a store that failed to open must throw. An empty list would look like a
        // store without quotes.
        QVERIFY_THROWS_EXCEPTION(DbError, AppDb::instance().quotes());

        RawFile file(path);
        QCOMPARE(file.version(), 1);
        QCOMPARE(file.schema(), schemaBefore);
        // The schema says nothing about rows, so the two items are counted separately.
        QCOMPARE(file.column(QStringLiteral("SELECT COUNT(*) FROM quote_items")).first().toInt(),
                 2);
    }

    // A file from a newer program is refused: no step runs, nothing is
    // added, and its version is kept, so that program does not meet its own
    // upgrades a second time.
    void newerFileIsLeftAlone()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("velmor.db"));
        {
            RawFile file(path);
            file.exec(QStringLiteral("CREATE TABLE future (id INTEGER PRIMARY KEY)"));
            // One above the version this program writes, the nearest number it has to refuse.
            file.exec(QStringLiteral("PRAGMA user_version = 4"));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, AppDb::instance().init(folder.path()));
        QVERIFY(!AppDb::instance().isOpen());

        RawFile file(path);
        QCOMPARE(file.version(), 4);
        // "future" is still the only table, so none of the program's own were created before the
        // refusal.
        QCOMPARE(file.names(QStringLiteral("table")), QSet<QString> {QStringLiteral("future")});
    }

    void currentFileIsUnchanged()
    {
        QTemporaryDir folder;
        AppDb::instance().init(folder.path());
        // The missing index serves as a mark. The file stays at version 3, and if init() ran its
        // creation steps on it again, idx_rep_site would come back and the schemas would differ.
        AppDb::instance().execute(QStringLiteral("DROP INDEX idx_rep_site"));
        AppDb::instance().close();
        const QString path = folder.filePath(QStringLiteral("velmor.db"));
        QStringList schemaBefore;
        {
            RawFile file(path);
            schemaBefore = file.schema();
        }
        AppDb::instance().init(folder.path());
        AppDb::instance().close();
        QCOMPARE(RawFile(path).schema(), schemaBefore);
    }

    void createSiteTablesIsIdempotent()
    {
        TempStore store;
        // The SQL is read along with the names, so a table dropped and made again with another
        // definition would show as well.
        const QList<ColumnMap> before = AppDb::instance().query(
            QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
        createSiteTables(AppDb::instance());
        QCOMPARE(AppDb::instance().query(
                     QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name")),
                 before);
    }

    void unusableFileOrFolderFails_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("folderInside");
        // A plain file where the folder should be: the folder cannot be made.
        QTest::newRow("folder is a file") << "Velmor"
                                          << "Velmor";
        // Something that is not SQLite under the database's name.
        QTest::newRow("not a database") << "velmor.db"
                                        << "";
    }
    void unusableFileOrFolderFails()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, folderInside);
        QTemporaryDir root;
        QFile file(root.filePath(blocker));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // There must be some content, because SQLite takes an empty file for a new database. These
        // bytes are longer than its 100-byte header and don't start like one.
        file.write(QByteArray(4096, 'x'));
        file.close();

        // Both cases must end in the same DbError, whether the folder can't be made or SQLite
        // rejects the file, so a caller has one type to catch.
        QVERIFY_THROWS_EXCEPTION(DbError, AppDb::instance().init(root.filePath(folderInside)));
        // In the second case SQLite may open the file and notice only at the first statement that
        // it isn't a database. The store must not count as open even then.
        QVERIFY(!AppDb::instance().isOpen());
    }
};

VELMOR_TEST_GUILESS_MAIN(TestDb)
#include "test_db.moc"
