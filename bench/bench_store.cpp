// The store's list and load times on a well-used file, against the same SQL
// run straight through SQLite's C interface.

#include "db.h"
#include "server_copy.h"
#include "settings.h"
#include "site_db.h"
#include "store_data.h"
#include "temp_store.h"
#include "timing.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace velmor;

namespace {

constexpr int runs = 21;

const char *quoteListSql = "SELECT q.*, (SELECT COALESCE(SUM(i.qty * i.unit_price), 0) "
                           "FROM quote_items i WHERE i.quote_id = q.id) AS subtotal "
                           "FROM quotes q ORDER BY q.id DESC LIMIT -1";

const char *siteListSql
    = "SELECT s.*, "
      "(SELECT COALESCE(SUM(amount), 0) FROM site_expenses e WHERE e.site_id = s.id) AS spent, "
      "(SELECT COUNT(*) FROM site_tasks t WHERE t.site_id = s.id AND t.done = 1) AS tasks_done, "
      "(SELECT COUNT(*) FROM site_tasks t WHERE t.site_id = s.id) AS tasks_total "
      "FROM sites s ORDER BY CASE s.status WHEN 'inProgress' THEN 0 WHEN 'planned' THEN 1 "
      "WHEN 'suspended' THEN 2 ELSE 3 END, s.id DESC";

// Steps through every row reading every column, as a caller that keeps the
// values would; the statement is prepared once and the page cache is the
// same, like the store's.
class RawQuery
{
public:
    RawQuery(const QString &path, const char *sql)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr)
                != SQLITE_OK
            // The same page cache as the store's connection.
            || sqlite3_exec(m_db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr)
                != SQLITE_OK
            || sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
    }
    ~RawQuery()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }

    // Returns a sum of what was read so the compiler cannot drop the reads.
    double run()
    {
        double checksum = 0;
        const int columns = sqlite3_column_count(m_statement);
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(m_statement, i)) {
                case SQLITE_INTEGER:
                    checksum += double(sqlite3_column_int64(m_statement, i));
                    break;
                case SQLITE_FLOAT:
                    checksum += sqlite3_column_double(m_statement, i);
                    break;
                case SQLITE_TEXT:
                    checksum += sqlite3_column_bytes(m_statement, i)
                        + (sqlite3_column_text(m_statement, i) ? 0 : 1);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_reset(m_statement);
        return checksum;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

Quote fiftyLineQuote()
{
    Quote quote;
    quote.number = QStringLiteral("DEV-2026-9999");
    quote.date = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    quote.clientName = QStringLiteral("Dupont");
    for (int i = 0; i < 50; ++i) {
        QuoteItem item;
        item.designation = QStringLiteral("Article %1").arg(i);
        item.qty = 1 + i % 7;
        item.unitPrice = 10.5 * (i + 1);
        quote.items.append(item);
    }
    return quote;
}

template<typename Work> void measure(const QByteArray &name, Work work)
{
    bench::print(name, bench::medianMs(runs, [&] { work(); }));
}

// The store's own figures on the open store, named with `engine` after them.
double measureStore(const char *engine)
{
    const auto name = [engine](const char *figure) { return QByteArray(figure) + engine; };
    AppDb &db = AppDb::instance();
    double sink = 0;
    measure(name("quotes_list"), [&] { sink += db.quotes().size(); });
    measure(name("quotes_search"), [&] { sink += db.quotes(QStringLiteral("dupont")).size(); });
    measure(name("products_all"), [&] { sink += db.products().size(); });
    measure(name("clients_first_page"), [&] { sink += db.clientsPage({}, nullptr, 100).size(); });
    const Client hundredth = db.clientsPage({}, nullptr, 100).constLast();
    measure(name("clients_next_page"), [&] { sink += db.clientsPage({}, &hundredth, 100).size(); });
    measure(name("clients_search_first_page"),
            [&] { sink += db.clientsPage(QStringLiteral("dupont"), nullptr, 100).size(); });
    measure(name("sites_list"), [&] { sink += SiteDb::instance().sites().size(); });
    const qint64 middleQuote = bench::sized(5000);
    measure(name("quote_load"), [&] { sink += db.quote(middleQuote)->items.size(); });
    Quote quote = fiftyLineQuote();
    db.saveQuote(quote);
    measure(name("quote_save"), [&] { db.saveQuote(quote); });
    measure(name("settings_load"), [&] { Settings::instance().load(); });
    return sink;
}

} // namespace

int main(int argc, char **argv)
{
    velmor::bench::useHostEnvironment();
    QCoreApplication app(argc, argv);
    // A folder given on the command line keeps the file for a look afterwards.
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    bench::fillStore(folder);
    const QString path = AppDb::instance().filePath();
    double sink = measureStore("");

    RawQuery rawQuotes(path, quoteListSql);
    measure("raw_quotes_list", [&] { sink += rawQuotes.run(); });
    RawQuery rawSites(path, siteListSql);
    measure("raw_sites_list", [&] { sink += rawSites.run(); });

    // The same data on a server over the loopback, when the run has one
    // (VELMOR_TEST_SERVER): first the file copied there, as a firm moving to
    // the server does once.
    if (const std::optional<StoreAddress> server = test::emptiedServerStore()) {
        bench::print(
            "copy_to_server_postgresql",
            bench::medianMs(
                3, [] { test::emptiedServerStore(); },
                [&] {
                    sink += copyFileToServer(path, server->server, [](qint64, qint64) {}).rows;
                }));
        test::emptiedServerStore();
        bench::fillStore(*server);
        sink += measureStore("_postgresql");
    }
    AppDb::instance().close();
    return sink > 0 ? 0 : 1;
}
