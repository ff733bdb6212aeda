#include "config.h"
#include "db.h"
#include "main.h"
#include "settings.h"
#include "site_db.h"
#include "store_reader.h"
#include "temp_store.h"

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
    explicit RawFile(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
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
    QStringList schema() const
    {
        QStringList result;
        for (const QVariant &sql :
             column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")))
            result << sql.toString();
        return result;
    }

private:
    static QString name() { return QStringLiteral("raw"); }
};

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
    QStringLiteral("added_tables"),  QStringLiteral("invoices"), QStringLiteral("invoice_lines"),
    QStringLiteral("credit_notes"),  QStringLiteral("payments"), QStringLiteral("number_counters"),
};
const QSet<QString> allTables = fileTables + addedTables;
const QSet<QString> allIndexes = {
    QStringLiteral("idx_items_quote"),          QStringLiteral("idx_exp_site"),
    QStringLiteral("idx_task_site"),            QStringLiteral("idx_rep_site"),
    QStringLiteral("idx_invoices_number"),      QStringLiteral("idx_invoices_quote"),
    QStringLiteral("idx_invoices_client"),      QStringLiteral("idx_invoice_lines_invoice"),
    QStringLiteral("idx_invoices_owed"),        QStringLiteral("idx_credit_notes_invoice_amount"),
    QStringLiteral("idx_payments_invoice_amount"),
};
const QSet<QString> siteTables = {QStringLiteral("sites"), QStringLiteral("site_expenses"),
                                  QStringLiteral("site_tasks"), QStringLiteral("site_reports")};

// A file as an older program left it: version 1, or version 2 with the mode
// columns (the one quote then has labour as an amount of 30).
void writeOldFile(const QString &path, int version, const QStringList &extraColumns = {})
{
    RawFile file(path);
    for (const QString &sql : version1Schema)
        file.exec(sql);
    QStringList columns = extraColumns;
    if (version == 2)
        columns = version2Columns;
    for (const QString &column : std::as_const(columns))
        file.exec(QStringLiteral("ALTER TABLE quotes ADD COLUMN ") + column);
    if (version == 2)
        file.exec(QStringLiteral("UPDATE quotes SET labor_mode = 'amount', labor_value = 30"));
    file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

Quote newQuote(const QString &number, const QString &client = QStringLiteral("Dupont"))
{
    Quote quote;
    quote.number = number;
    quote.date = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    quote.clientName = client;
    quote.subject = QStringLiteral("Installation");
    return quote;
}

QuoteItem line(const QString &designation, double qty, double unitPrice)
{
    QuoteItem item;
    item.designation = designation;
    item.qty = qty;
    item.unitPrice = unitPrice;
    return item;
}

// One record of each kind saved with its texts left empty and its optional
// values absent, and settings written empty, as the editors leave them.
void saveBlankRecords()
{
    Quote quote; // no client chosen
    QuoteItem priced; // kept for its price, without designation
    priced.unitPrice = 7;
    quote.items = {priced};
    AppDb::instance().saveQuote(quote);
    Client client;
    AppDb::instance().saveClient(client);
    Product own; // the user's own article
    AppDb::instance().saveProduct(own);
    Site site; // no dates, made without a quote
    SiteDb::instance().saveSite(site);
    SiteTask task;
    task.siteId = *site.id;
    SiteDb::instance().saveTask(task);
    Expense expense;
    expense.siteId = *site.id;
    SiteDb::instance().saveExpense(expense);
    SiteReport report;
    report.siteId = *site.id;
    SiteDb::instance().saveReport(report);
    Settings::instance().set(QStringLiteral("footer_note"), QString());
    Settings::instance().setMany({{QStringLiteral("logo_b64"), QString()}});
}

// SQLite's text of the DbError that reading with `sql` on a worker threw on
// the calling thread; empty when it threw none.
QCoro::Task<QString> failureOf(QString sql)
{
    try {
        co_await readOnWorker(
            [&](StoreReader &reader) { reader.forEachRow(sql, {}, [](const ColumnMap &) {}); });
    } catch (const DbError &error) {
        co_return error.sqliteText();
    }
    co_return QString();
}

qint64 countOf(const QString &table)
{
    return TempStore::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

} // namespace

class TestDb : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppDb::instance().close(); }

    // ---- File, schema, upgrades

    void firstStartCreatesFolderAndSchema()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("a/b/Velmor"));
        AppDb::instance().init(folder);
        QVERIFY(AppDb::instance().isOpen());
        const QString path = QDir(folder).filePath(QStringLiteral("velmor.db"));
        QCOMPARE(AppDb::instance().filePath(), path);
        AppDb::instance().close();

        RawFile file(path);
        QCOMPARE(file.names(QStringLiteral("table")), allTables);
        QCOMPARE(file.names(QStringLiteral("index")), allIndexes);
        QCOMPARE(file.version(), 3);
    }

    // The data folder is named after the company and the product of the host's
    // version block: %APPDATA%\<company>\velmor on Windows, where the file of
    // an earlier installation lies, and the same names under the data folder
    // of other platforms.
    void defaultFolderIsNamedLikeTheVersionBlock()
    {
        nameProgram();
#ifdef Q_OS_WIN
        // The person's own folder, only computed: nothing is created there.
        QStandardPaths::setTestModeEnabled(false);
        const QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
        QStandardPaths::setTestModeEnabled(true);
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                 QStringLiteral("%1/%2/velmor").arg(base, QString::fromUtf8(config::companyName)));

        QStandardPaths::setTestModeEnabled(true);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(folder).removeRecursively();
        AppDb::instance().init();
        QCOMPARE(AppDb::instance().filePath(), QDir(folder).filePath(QStringLiteral("velmor.db")));
        AppDb::instance().close();
        QDir(folder).removeRecursively();
    }

    void upgradeKeepsOldRows_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("laborMode");
        QTest::addColumn<double>("laborValue");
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
        QVERIFY(quote);
        QCOMPARE(quote->number, QStringLiteral("DEV-2024-0007"));
        QCOMPARE(quote->validityDays, 15);
        QCOMPARE(quote->discountValue, 5.0);
        QCOMPARE(quote->status, QuoteStatus::sent);
        QCOMPARE(storedName(quote->laborMode), laborMode);
        QCOMPARE(quote->laborValue, laborValue);
        QCOMPARE(quote->contingencyMode, AmountMode::percent);
        QCOMPARE(quote->contingencyValue, 0.0);
        QCOMPARE(quote->discountMode, AmountMode::percent);
        QCOMPARE(quote->items.size(), 2);
        QCOMPARE(quote->items.at(1).designation, QStringLiteral("Câble"));
        QCOMPARE(quote->items.at(1).qty, 10.0);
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
        QTest::newRow("first column") << "labor_mode TEXT DEFAULT 'percent'";
        QTest::newRow("last column") << "discount_mode TEXT DEFAULT 'percent'";
    }
    void failedUpgradeLeavesFileAsItWas()
    {
        QFETCH(QString, existingColumn);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("velmor.db"));
        writeOldFile(path, 1, {existingColumn});
        QStringList schemaBefore;
        {
            RawFile file(path);
            schemaBefore = file.schema();
        }

        try {
            AppDb::instance().init(folder.path());
            QFAIL("the upgrade should have failed");
        } catch (const DbError &error) {
            const QString column = existingColumn.section(QLatin1Char(' '), 0, 0);
            QCOMPARE(error.sqliteText(), QStringLiteral("duplicate column name: ") + column);
            QCOMPARE(error.statement(),
                     QStringLiteral("ALTER TABLE quotes ADD COLUMN ") + existingColumn);
            QVERIFY(QString::fromStdString(error.what()).contains(error.sqliteText()));
            QVERIFY(QString::fromStdString(error.what()).contains(error.statement()));
        }
        QVERIFY(!AppDb::instance().isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, AppDb::instance().quotes());

        RawFile file(path);
        QCOMPARE(file.version(), 1);
        QCOMPARE(file.schema(), schemaBefore);
        QCOMPARE(file.column(QStringLiteral("SELECT COUNT(*) FROM quote_items")).first().toInt(),
                 2);
    }

    // A file from a newer program: no step runs and its version is kept, so
    // that program does not meet its own upgrades a second time.
    void newerFileIsLeftAlone()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("velmor.db"));
        {
            RawFile file(path);
            file.exec(QStringLiteral("CREATE TABLE future (id INTEGER PRIMARY KEY)"));
            file.exec(QStringLiteral("PRAGMA user_version = 4"));
        }
        AppDb::instance().init(folder.path());
        QVERIFY(AppDb::instance().isOpen());
        AppDb::instance().close();

        RawFile file(path);
        QCOMPARE(file.version(), 4);
        // Only the program's own tables, which have their own version, are added.
        QCOMPARE(file.names(QStringLiteral("table")) - addedTables,
                 QSet<QString> {QStringLiteral("future")});
    }

    void currentFileIsUnchanged()
    {
        QTemporaryDir folder;
        AppDb::instance().init(folder.path());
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
        file.write(QByteArray(4096, 'x'));
        file.close();

        QVERIFY_THROWS_EXCEPTION(DbError, AppDb::instance().init(root.filePath(folderInside)));
        QVERIFY(!AppDb::instance().isOpen());
    }

    // ---- Clients and articles

    void clientsInNameOrderAndSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all, case ignored") << "" << QStringList {"alain", "Bruno", "chloé"};
        QTest::newRow("by phone") << "06" << QStringList {"alain", "chloé"};
        QTest::newRow("by name, case ignored") << "BRU" << QStringList {"Bruno"};
        QTest::newRow("blank is a search") << " " << QStringList {"alain"};
    }
    void clientsInNameOrderAndSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        TempStore store;
        for (const auto &[name, phone] : {std::pair {"chloé", "0601"}, std::pair {"Bruno", "0710"},
                                          std::pair {"alain", "+33 06 11"}}) {
            Client client;
            client.name = QString::fromUtf8(name);
            client.phone = QString::fromUtf8(phone);
            AppDb::instance().saveClient(client);
            QVERIFY(client.id);
        }
        QStringList found;
        for (const Client &client : AppDb::instance().clients(search))
            found << client.name;
        QCOMPARE(found, names);
    }

    void saveClientUpdatesAndDeleteRemoves()
    {
        TempStore store;
        Client client;
        client.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(client);
        const qint64 id = *client.id;
        client.email = QStringLiteral("d@example.com");
        AppDb::instance().saveClient(client);
        QCOMPARE(client.id, id);
        QCOMPARE(AppDb::instance().clients(), QList<Client> {client});
        AppDb::instance().deleteClient(id);
        QVERIFY(AppDb::instance().clients().isEmpty());
    }

    void productsFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<bool>>("zelmaq");
        QTest::addColumn<QStringList>("names");
        // Category, then name, both case-sensitive.
        QTest::newRow("all") << "" << std::optional<bool>()
                             << QStringList {"Gaine", "Prise", "Spot", "interrupteur",
                                             "câble 3G2,5"};
        QTest::newRow("maker's only")
            << "" << std::optional(true) << QStringList {"Spot", "câble 3G2,5"};
        QTest::newRow("own only") << "" << std::optional(false)
                                  << QStringList {"Gaine", "Prise", "interrupteur"};
        QTest::newRow("name, reference or category")
            << "câble" << std::optional<bool>()
            << QStringList {"Gaine", "Prise", "interrupteur", "câble 3G2,5"};
        QTest::newRow("search and origin")
            << "câble" << std::optional(false) << QStringList {"Gaine", "Prise", "interrupteur"};
    }
    void productsFilters()
    {
        QFETCH(QString, search);
        QFETCH(std::optional<bool>, zelmaq);
        QFETCH(QStringList, names);
        TempStore store;
        struct Row
        {
            const char *remoteId, *name, *reference, *category;
        };
        for (const Row &row : {Row {nullptr, "Prise", "câble-P", "Appareillage"},
                               Row {nullptr, "interrupteur", "CÂBLE-I", "Appareillage"},
                               Row {"XL:C3G", "câble 3G2,5", "C3G", "Conducteurs"},
                               Row {nullptr, "Gaine", "G20", "Accessoires câble"},
                               Row {"XL:SPOT", "Spot", "SP", "Appareillage"}}) {
            Product product;
            if (row.remoteId)
                product.remoteId = QString::fromUtf8(row.remoteId);
            product.name = QString::fromUtf8(row.name);
            product.reference = QString::fromUtf8(row.reference);
            product.category = QString::fromUtf8(row.category);
            AppDb::instance().saveProduct(product);
        }
        QStringList found;
        for (const Product &product : AppDb::instance().products(search, zelmaq))
            found << product.name;
        QCOMPARE(found, names);
    }

    // ---- Quotes

    void quoteListTotalsAndOrder()
    {
        TempStore store;
        Quote priced = newQuote(QStringLiteral("DEV-2026-0001"));
        priced.items = {line(QStringLiteral("A"), 2, 100), line(QStringLiteral("B"), 1, 50)};
        priced.laborValue = 10;
        priced.taxPercent = 16;
        priced.currency = QStringLiteral("EUR");
        AppDb::instance().saveQuote(priced);
        Quote empty = newQuote(QStringLiteral("DEV-2026-0002"), QStringLiteral("Martin"));
        AppDb::instance().saveQuote(empty);

        const QList<QuoteWithTotal> list = AppDb::instance().quotes();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).first.id, empty.id); // newest first
        QCOMPARE(list.at(0).second, 0.0);
        QCOMPARE(list.at(0).first.materials(), 0.0);
        const Quote &listed = list.at(1).first;
        QCOMPARE(listed.id, priced.id);
        QCOMPARE(listed.currency, QStringLiteral("EUR"));
        QCOMPARE(listed.items.size(), 1);
        QCOMPARE(listed.items.first().designation, QString());
        QCOMPARE(listed.items.first().unit, QStringLiteral("pce"));
        QCOMPARE(listed.items.first().qty, 1.0);
        QCOMPARE(listed.items.first().unitPrice, 250.0);
        QCOMPARE(list.at(1).second, 319.0);
    }

    // The list's total of a quote is the editor's, to the cent: its lines are
    // rounded as the editor rounds them, also past one read of lines.
    void quoteListTotalsMatchTheEditor()
    {
        TempStore store;
        QList<Quote> saved;
        const QStringList currencies {QStringLiteral("USD"), QStringLiteral("CDF"),
                                      QStringLiteral("TND")};
        for (int i = 0; i < 510; ++i) {
            Quote quote = newQuote(QStringLiteral("DEV-2026-%1").arg(i));
            quote.currency = currencies.at(i % currencies.size());
            for (int j = 0; j < 1 + i % 4; ++j)
                quote.items << line(QStringLiteral("Câble"), 3, 0.333 + j * 1.005);
            quote.laborValue = 16;
            quote.taxPercent = 16;
            AppDb::instance().saveQuote(quote);
            saved.prepend(quote);
        }

        const QList<QuoteWithTotal> list = AppDb::instance().quotes();
        QCOMPARE(list.size(), saved.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            QCOMPARE(list.at(i).first.id, saved.at(i).id);
            QVERIFY2(list.at(i).second == saved.at(i).total(), qPrintable(saved.at(i).number));
        }
    }

    void quoteListSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("number") << "0002" << QStringList {"DEV-2026-0002"};
        QTest::newRow("client, case ignored") << "dupont" << QStringList {"DEV-2026-0001"};
        QTest::newRow("subject") << "Pompe" << QStringList {"DEV-2026-0002"};
        QTest::newRow("nothing") << "zzz" << QStringList {};
        QTest::newRow("an underscore is not a wildcard") << "DEV_2026" << QStringList {};
        // A quote with several lines is one row of the result.
        QTest::newRow("all") << "" << QStringList {"DEV-2026-0002", "DEV-2026-0001"};
    }
    void quoteListSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, numbers);
        TempStore store;
        Quote first = newQuote(QStringLiteral("DEV-2026-0001"), QStringLiteral("Dupont"));
        first.items = {line(QStringLiteral("A"), 1, 1), line(QStringLiteral("B"), 1, 1)};
        AppDb::instance().saveQuote(first);
        Quote second = newQuote(QStringLiteral("DEV-2026-0002"), QStringLiteral("Martin"));
        second.subject = QStringLiteral("Pompe solaire");
        AppDb::instance().saveQuote(second);

        QStringList found;
        for (const auto &[quote, total] : AppDb::instance().quotes(search))
            found << quote.number;
        QCOMPARE(found, numbers);
    }

    // Pages read one after the other, each after the last quote of the one
    // before, make the whole list: the same quotes, in the same order, with
    // the same totals.
    void quoteListPages_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("found");
        QTest::newRow("every quote") << "" << 3 << 7;
        QTest::newRow("a quote a page") << "" << 1 << 7;
        QTest::newRow("full pages only") << "Dupont" << 2 << 4;
        QTest::newRow("a search that finds all") << "DEV-2026-000" << 4 << 7;
        QTest::newRow("nothing") << "zzz" << 3 << 0;
    }
    void quoteListPages()
    {
        QFETCH(QString, search);
        QFETCH(int, pageSize);
        QFETCH(int, found);
        TempStore store;
        for (int i = 1; i <= 7; ++i) {
            Quote quote = newQuote(QStringLiteral("DEV-2026-000%1").arg(i),
                                   i % 2 ? QStringLiteral("Dupont") : QStringLiteral("Martin"));
            quote.taxPercent = 16;
            quote.items = {line(QStringLiteral("A"), i, 10), line(QStringLiteral("B"), 1, i)};
            AppDb::instance().saveQuote(quote);
        }

        QList<QuoteWithTotal> paged;
        std::optional<qint64> before;
        for (;;) {
            const QList<QuoteWithTotal> page
                = AppDb::instance().quotesPage(search, before, pageSize);
            QVERIFY(page.size() <= pageSize);
            paged += page;
            if (page.size() < pageSize)
                break;
            before = page.last().first.id;
        }
        const QList<QuoteWithTotal> whole = AppDb::instance().quotes(search);
        QCOMPARE(paged.size(), found);
        QCOMPARE(paged, whole);
        QCOMPARE(AppDb::instance().quotesPage(search, std::nullopt, -1), whole);
        if (found > 0)
            QCOMPARE(whole.first().second, (7 * 10 + 7) * 1.16);
    }

    // The next page starts below the last quote shown, even once it is deleted.
    void quoteListPageAfterADeletedQuote()
    {
        TempStore store;
        QList<qint64> ids;
        for (const QString number : {"DEV-2026-0001", "DEV-2026-0002", "DEV-2026-0003"}) {
            Quote quote = newQuote(number);
            AppDb::instance().saveQuote(quote);
            ids << *quote.id;
        }
        const QList<QuoteWithTotal> first = AppDb::instance().quotesPage({}, std::nullopt, 2);
        QCOMPARE(first.last().first.id, ids[1]);
        AppDb::instance().deleteQuote(ids[1]);
        const QList<QuoteWithTotal> next = AppDb::instance().quotesPage({}, ids[1], 2);
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first().first.number, QStringLiteral("DEV-2026-0001"));
    }

    // ---- Reads on a worker thread

    void readsOnAWorkerWithAConnectionOfItsOwn()
    {
        TempStore store;
        Client client;
        client.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(client);
        QThread *worker = nullptr;
        const QList<Client> clients = QCoro::waitFor(readInBackground([&](StoreReader &reader) {
            worker = QThread::currentThread();
            return reader.records<Client>(QStringLiteral("SELECT * FROM clients"));
        }));
        QCOMPARE(clients, QList<Client> {client});
        QVERIFY(worker && worker != QThread::currentThread());
        // The worker's connection is gone with its read.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList {QStringLiteral("velmor")});
    }

    // The file is in write-ahead-log mode: a reader sees the last commit and
    // does not wait for the store's open transaction.
    void aReaderDoesNotWaitForTheStore()
    {
        TempStore store;
        Client first;
        first.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(first);
        QList<Client> seen;
        AppDb::instance().transaction([&] {
            Client second;
            second.name = QStringLiteral("Martin");
            AppDb::instance().saveClient(second);
            seen = QCoro::waitFor(readInBackground([](StoreReader &reader) {
                return reader.records<Client>(QStringLiteral("SELECT * FROM clients"));
            }));
        });
        QCOMPARE(seen, QList<Client> {first});
        QCOMPARE(AppDb::instance().clients().size(), 2);
    }

    void aFailedReadThrowsOnTheCallingThread_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("storeOpen");
        QTest::addColumn<QString>("message");
        QTest::newRow("a write") << "DELETE FROM clients" << true
                                 << "attempt to write a readonly database";
        QTest::newRow("a statement refused")
            << "SELECT * FROM nowhere" << true << "no such table: nowhere";
        QTest::newRow("no store open")
            << "SELECT * FROM clients" << false << "La base de données n'est pas ouverte.";
    }
    void aFailedReadThrowsOnTheCallingThread()
    {
        QFETCH(QString, sql);
        QFETCH(bool, storeOpen);
        QFETCH(QString, message);
        TempStore store;
        Client client;
        client.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(client);
        if (!storeOpen)
            AppDb::instance().close();
        QCOMPARE(QCoro::waitFor(failureOf(sql)), message);
        QCOMPARE(QSqlDatabase::connectionNames().size(), storeOpen ? 1 : 0);
        if (storeOpen)
            QCOMPARE(AppDb::instance().clients().size(), 1);
    }

    void saveDropsEmptyLinesAndReplacesLines()
    {
        TempStore store;
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        QuoteItem blank;
        blank.qty = 4; // an empty line whatever its quantity
        quote.items = {line(QStringLiteral("Tube"), 3, 2.5), blank, line(QString(), 1, 7)};
        quote.items.first().productRemoteId = QStringLiteral("XL:TUBE");
        AppDb::instance().saveQuote(quote);
        QVERIFY(quote.id);
        QCOMPARE(quote.items.size(), 3); // the editor keeps its empty lines

        std::optional<Quote> stored = AppDb::instance().quote(*quote.id);
        QVERIFY(stored);
        QCOMPARE(stored->items, (QList<QuoteItem> {quote.items.at(0), quote.items.at(2)}));
        QCOMPARE(AppDb::instance().query(
                     QStringLiteral("SELECT position, kind FROM quote_items ORDER BY id")),
                 (QList<ColumnMap> {{{"position", 0LL}, {"kind", "material"}},
                                    {{"position", 1LL}, {"kind", "material"}}}));

        // Saving again updates the row and rewrites the lines.
        stored->subject = QStringLiteral("Autre objet");
        stored->items = {line(QStringLiteral("Vanne"), 1, 30)};
        AppDb::instance().saveQuote(*stored);
        QCOMPARE(stored->id, quote.id);
        const std::optional<Quote> again = AppDb::instance().quote(*quote.id);
        QCOMPARE(again->subject, QStringLiteral("Autre objet"));
        QCOMPARE(again->items, QList<QuoteItem> {line(QStringLiteral("Vanne"), 1, 30)});
        QCOMPARE(countOf(QStringLiteral("quotes")), 1);
        QCOMPARE(countOf(QStringLiteral("quote_items")), 1);
    }

    void deleteQuoteRemovesLinesAndKeepsSites()
    {
        TempStore store;
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        quote.items = {line(QStringLiteral("A"), 1, 10), line(QStringLiteral("B"), 2, 10)};
        AppDb::instance().saveQuote(quote);
        Quote other = newQuote(QStringLiteral("DEV-2026-0002"));
        other.items = {line(QStringLiteral("C"), 1, 10)};
        AppDb::instance().saveQuote(other);
        Site site;
        site.name = QStringLiteral("Villa");
        site.quoteId = quote.id;
        SiteDb::instance().saveSite(site);

        AppDb::instance().deleteQuote(*quote.id);
        QVERIFY(!AppDb::instance().quote(*quote.id));
        QCOMPARE(countOf(QStringLiteral("quote_items")), 1);
        QCOMPARE(AppDb::instance().quote(*other.id)->items.size(), 1);
        const std::optional<Site> kept = SiteDb::instance().site(*site.id);
        QVERIFY(kept);
        QCOMPARE(kept->quoteId, quote.id);
    }

    // A line the database refuses makes the whole save fail: nothing stays
    // stored, and a new quote does not keep an id that no row has, so saving
    // it again inserts it.
    void failedSaveOfNewQuoteLeavesNoId()
    {
        TempStore store;
        AppDb::instance().execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON quote_items "
                           "WHEN NEW.designation = 'Refusé' BEGIN SELECT RAISE(ABORT, 'ligne "
                           "refusée'); END"));
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        quote.items = {line(QStringLiteral("A"), 1, 10), line(QStringLiteral("Refusé"), 1, 10)};

        try {
            AppDb::instance().saveQuote(quote);
            QFAIL("the save should have failed");
        } catch (const DbError &error) {
            QCOMPARE(error.sqliteText(), QStringLiteral("ligne refusée"));
        }
        QVERIFY(!quote.id);
        QCOMPARE(countOf(QStringLiteral("quotes")), 0);
        QCOMPARE(countOf(QStringLiteral("quote_items")), 0);

        quote.items.last().designation = QStringLiteral("Accepté");
        AppDb::instance().saveQuote(quote);
        QVERIFY(quote.id);
        QCOMPARE(AppDb::instance().quote(*quote.id)->items.size(), 2);
    }

    void failedSaveOrDeleteKeepsStoredQuote_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("save") << "BEFORE INSERT ON quote_items" << false;
        QTest::newRow("delete") << "BEFORE DELETE ON quotes" << true;
    }
    void failedSaveOrDeleteKeepsStoredQuote()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, deleting);
        TempStore store;
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        quote.items = {line(QStringLiteral("A"), 1, 10), line(QStringLiteral("B"), 2, 10)};
        AppDb::instance().saveQuote(quote);
        const Quote before = *AppDb::instance().quote(*quote.id);
        AppDb::instance().execute(
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'non'); END")
                .arg(trigger));

        quote.subject = QStringLiteral("Changé");
        quote.items = {line(QStringLiteral("C"), 1, 1)};
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 deleting ? AppDb::instance().deleteQuote(*quote.id)
                                          : AppDb::instance().saveQuote(quote));
        QCOMPARE(AppDb::instance().quote(*quote.id)->items, before.items);
        QCOMPARE(AppDb::instance().quote(*quote.id)->subject, before.subject);
        // The connection is usable afterwards: no transaction was left open.
        AppDb::instance().execute(QStringLiteral("DROP TRIGGER refuse"));
        AppDb::instance().saveQuote(quote);
        QCOMPARE(AppDb::instance().quote(*quote.id)->subject, QStringLiteral("Changé"));
    }

    // An empty text is stored as '' (the file's "none" for a text); NULL only
    // where a value is absent on purpose.
    void emptyTextIsTextAndAbsentValueIsNull_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("type");
        // Table, its columns, and the type they hold after saveBlankRecords().
        const struct
        {
            const char *table, *columns, *type;
        } cases[] = {
            {"quotes",
             "number client_name client_phone client_email client_address subject notes "
             "client_signature",
             "text"},
            {"quotes", "client_id", "null"},
            {"quote_items", "designation", "text"},
            {"quote_items", "product_remote_id", "null"},
            {"clients", "name phone email address", "text"},
            {"products", "name reference category", "text"},
            {"products", "remote_id", "null"}, // the user's own article
            {"sites", "name client_name client_phone address notes", "text"},
            {"sites", "start_date end_date quote_id", "null"},
            {"site_tasks", "title assignee", "text"},
            {"site_tasks", "start_date end_date", "null"},
            {"site_expenses", "description photo", "text"},
            {"site_reports",
             "title fault_type description actions technician client_name "
             "client_signature",
             "text"},
        };
        for (const auto &[table, names, type] : cases) {
            for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '))) {
                QTest::addRow("%s.%s", table, qPrintable(name))
                    << QStringLiteral("SELECT typeof(%1) FROM %2").arg(name, QLatin1String(table))
                    << QVariantList() << QString::fromLatin1(type);
            }
        }
        // Seeded empty, set empty, set empty in a batch.
        for (const char *key : {"company_slogan", "footer_note", "logo_b64"}) {
            QTest::addRow("setting %s", key)
                << QStringLiteral("SELECT typeof(value) FROM settings WHERE key = ?")
                << QVariantList {QString::fromLatin1(key)} << QStringLiteral("text");
        }
    }
    void emptyTextIsTextAndAbsentValueIsNull()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(QString, type);
        TempStore store;
        saveBlankRecords();
        QCOMPARE(TempStore::scalar(sql, args).toString(), type);
    }

    void boundValuesAreNeverSql()
    {
        TempStore store;
        Client client;
        client.name = QStringLiteral("O'Brien'); DROP TABLE clients; --");
        AppDb::instance().saveClient(client);
        QCOMPARE(AppDb::instance().clients(QStringLiteral("'); DROP")).size(), 1);
        QCOMPARE(AppDb::instance().clients().first().name, client.name);
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "test_db.moc"
