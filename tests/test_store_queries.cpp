/*
 * Saves clients, products, quotes, sites and settings through the AppDb, SiteDb and Settings
 * singletons, then checks what the same store reads back. Each test method fills the store itself
 * and compares whole lists or exact row counts, so it relies on starting from a store without
 * records of its own kinds. Methods ending in _data supply rows, and Qt Test runs the method of
 * the same name once for each row. Saving writes the new id into the record passed in, and later
 * steps use that id to update, delete, page or link records. Reads on a worker go through a
 * StoreReader and are awaited, so their results and errors arrive on the test's thread.
 */
#include "await.h"
#include "db.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "site_db.h"
#include "store_reader.h"
#include "store_test_case.h"
#include "test_main.h"

#include <QSqlDatabase>
#include <QTest>
#include <QThread>
#include <qcorotask.h>

using namespace velmor;
using velmor::test::addRefusal;
using velmor::test::dropRefusal;
using velmor::test::line;
using velmor::test::TempStore;

namespace {

// Builds a quote in memory only: it has no id until it is saved. All quotes made here share one
// date, so a test that expects the newest first is checking the order of saving, not the date.
Quote newQuote(const QString &number, const QString &client = QStringLiteral("Dupont"))
{
    Quote quote;
    quote.number = number;
    quote.date = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    quote.clientName = client;
    quote.subject = QStringLiteral("Installation");
    return quote;
}

// One record of each kind saved with its texts left empty and its optional
// values absent, and settings written empty, as the editors leave them.
void saveBlankRecords()
{
    // The order of the saves matters from the site on: saveSite() fills site.id, which the task,
    // the expense and the report dereference as their siteId.
    Quote quote; // no client chosen
    // A line with neither text nor price would be dropped by saveQuote(), and quote_items would
    // then have no row to inspect. The price of 7 is what keeps this one.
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
    // Both ways of writing a setting are used, one key alone and a batch, because each must store
    // an empty text as text and not as NULL.
    Settings::instance().set(QStringLiteral("footer_note"), QString());
    Settings::instance().setMany({{QStringLiteral("logo_b64"), QString()}});
}

// SQLite's text of the DbError that reading with `sql` on a worker threw on
// the calling thread; empty when it threw none.
QCoro::Task<QString> failureOf(QString sql)
{
    // `sql` is taken by value so that it lives in the coroutine's frame: the lambda refers to it
    // while the coroutine is suspended and the worker runs. The rows are discarded, since only the
    // error counts.
    try {
        co_await readOnWorker(
            [&](StoreReader &reader) { reader.forEachRow(sql, {}, [](const ColumnMap &) {}); });
    } catch (const DbError &error) {
        co_return error.sqliteText();
    }
    co_return QString();
}

} // namespace

// The store's queries, the same on both engines: every test runs on a file
// and on a database of the test server.
class TestStoreQueries : public velmor::test::StoreTestCase
{
    Q_OBJECT

private slots:
    // ---- Clients and articles

    void clientsInNameOrderAndSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        // A plain byte order would put "Bruno" first, since capitals sort before small letters.
        // The expected order shows that names are compared without case.
        QTest::newRow("all, case ignored") << "" << QStringList {"alain", "Bruno", "chloé"};
        QTest::newRow("by phone") << "06" << QStringList {"alain", "chloé"};
        QTest::newRow("by name, case ignored") << "BRU" << QStringList {"Bruno"};
        // The search text is not trimmed: a single space matches only the phone "+33 06 11",
        // whereas an empty search returns everybody.
        QTest::newRow("blank is a search") << " " << QStringList {"alain"};
    }
    void clientsInNameOrderAndSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        // Saved in an order that differs from the expected one, so that a list in order of
        // insertion would fail. "06" must match inside a phone as well as at its start: "0601" and
        // "+33 06 11" are both found.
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
        Client client;
        client.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(client);
        // The first save has given the client its id. The second save finds that id set and must
        // update the row instead of inserting another.
        const qint64 id = *client.id;
        client.email = QStringLiteral("d@example.com");
        AppDb::instance().saveClient(client);
        QCOMPARE(client.id, id);
        // Comparing the whole list checks two things at once: there is still a single row, and it
        // holds the new email.
        QCOMPARE(AppDb::instance().clients(), QList<Client> {client});
        AppDb::instance().deleteClient(id);
        QVERIFY(AppDb::instance().clients().isEmpty());
    }

    void productsFilters_data()
    {
        QTest::addColumn<QString>("search");
        // The filter has three states: no value keeps every product, true keeps those with a
        // remoteId, false keeps those without one.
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
        // Each hit comes by another route: "Gaine" by its category, "Prise" by its reference,
        // "câble 3G2,5" by its name. "interrupteur" is found through "CÂBLE-I", so case is ignored
        // for the accented letter too. "Spot" has the word nowhere.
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
        struct Row
        {
            const char *remoteId, *name, *reference, *category;
        };
        // Within the category "Appareillage" the expected order is Prise, Spot, interrupteur,
        // because capitals come before small letters. The rows are saved in another order so that
        // the sort is really tested.
        for (const Row &row : {Row {nullptr, "Prise", "câble-P", "Appareillage"},
                               Row {nullptr, "interrupteur", "CÂBLE-I", "Appareillage"},
                               Row {"XL:C3G", "câble 3G2,5", "C3G", "Conducteurs"},
                               Row {nullptr, "Gaine", "G20", "Accessoires câble"},
                               Row {"XL:SPOT", "Spot", "SP", "Appareillage"}}) {
            Product product;
            // Without a remote id the field stays absent, which is what the origin filter goes by.
            // An empty string would be a value, not an absence.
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
        Quote priced = newQuote(QStringLiteral("DEV-2026-0001"));
        priced.items = {line(QStringLiteral("A"), 2, 100), line(QStringLiteral("B"), 1, 50)};
        priced.laborValue = 10;
        priced.taxPercent = 16;
        priced.currency = QStringLiteral("EUR");
        AppDb::instance().saveQuote(priced);
        // A quote without lines must still appear in the list, with a total of 0, and not vanish
        // for want of lines to add up.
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
        // A listed quote does not carry its real lines. They are condensed into one line without
        // designation, quantity 1, whose unit price is the sum of the materials: 2 × 100 + 1 × 50
        // = 250. Code that needs the true lines must load the quote by its id.
        QCOMPARE(listed.items.size(), 1);
        QCOMPARE(listed.items.first().designation, QString());
        QCOMPARE(listed.items.first().unit, QStringLiteral("pce"));
        QCOMPARE(listed.items.first().qty, 1.0);
        QCOMPARE(listed.items.first().unitPrice, 250.0);
        // Labour is a percentage of the materials, and tax applies to both: 250 + 10% = 275, then
        // 275 × 1.16 = 319.
        QCOMPARE(list.at(1).second, 319.0);
    }

    // The list's total of a quote is the editor's, to the cent: its lines are
    // rounded as the editor rounds them, also past one read of lines.
    void quoteListTotalsMatchTheEditor()
    {
        // Holds the quotes in the order the list should return them, newest first, which is why
        // each one is prepended below.
        QList<Quote> saved;
        const QStringList currencies {QStringLiteral("USD"), QStringLiteral("CDF"),
                                      QStringLiteral("TND")};
        // The quotes have one to four lines in turn, 1273 lines in all, and the currencies
        // alternate so that rounding is tried with each of them.
        for (int i = 0; i < 510; ++i) {
            // The number is not padded, so as text "DEV-2026-10" sorts before "DEV-2026-9". The
            // list must follow the order of saving and not the number.
            Quote quote = newQuote(QStringLiteral("DEV-2026-%1").arg(i));
            quote.currency = currencies.at(i % currencies.size());
            // The prices are chosen to leave a third decimal to round: 3 × 0.333 = 0.999 for the
            // first line, 3 × 1.338 = 4.014 for the second. Rounding only the sum could give
            // another total than rounding line by line.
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
            // Compared with == on purpose: QCOMPARE on doubles accepts a tiny difference, while
            // the two totals must be the same number.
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
        // In an SQL LIKE pattern a bare underscore stands for any one character, so "DEV_2026"
        // would find both quotes if the search text were not escaped.
        QTest::newRow("an underscore is not a wildcard") << "DEV_2026" << QStringList {};
        // A quote with several lines is one row of the result.
        QTest::newRow("all") << "" << QStringList {"DEV-2026-0002", "DEV-2026-0001"};
    }
    void quoteListSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, numbers);
        Quote first = newQuote(QStringLiteral("DEV-2026-0001"), QStringLiteral("Dupont"));
        // Two lines on the same quote: a join with the lines that is not grouped would list this
        // quote twice.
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
        // The four quotes fill two pages of two exactly, so the end shows only when a third, empty
        // page is read.
        QTest::newRow("full pages only") << "Dupont" << 2 << 4;
        QTest::newRow("a search that finds all") << "DEV-2026-000" << 4 << 7;
        QTest::newRow("nothing") << "zzz" << 3 << 0;
    }
    void quoteListPages()
    {
        QFETCH(QString, search);
        QFETCH(int, pageSize);
        QFETCH(int, found);
        // Odd numbers go to Dupont and even ones to Martin, so "Dupont" finds quotes 1, 3, 5 and
        // 7.
        for (int i = 1; i <= 7; ++i) {
            Quote quote = newQuote(QStringLiteral("DEV-2026-000%1").arg(i),
                                   i % 2 ? QStringLiteral("Dupont") : QStringLiteral("Martin"));
            quote.taxPercent = 16;
            quote.items = {line(QStringLiteral("A"), i, 10), line(QStringLiteral("B"), 1, i)};
            AppDb::instance().saveQuote(quote);
        }

        QList<QuoteWithTotal> paged;
        // No value means starting at the newest quote. Afterwards it is the id of the last quote
        // read, and the next page holds only quotes older than that one.
        std::optional<qint64> before;
        for (;;) {
            const QList<QuoteWithTotal> page
                = AppDb::instance().quotesPage(search, before, pageSize);
            QVERIFY(page.size() <= pageSize);
            paged += page;
            // A page shorter than asked for is the last one. Seven quotes by three come as 3, 3
            // and 1. This test comes before last(), which must not be called on an empty page.
            if (page.size() < pageSize)
                break;
            before = page.last().first.id;
        }
        const QList<QuoteWithTotal> whole = AppDb::instance().quotes(search);
        QCOMPARE(paged.size(), found);
        QCOMPARE(paged, whole);
        // A page size of -1 means no limit, so one call returns the same list as quotes().
        QCOMPARE(AppDb::instance().quotesPage(search, std::nullopt, -1), whole);
        // Every search here that finds something finds quote 7, which is the newest and so comes
        // first. Its lines are 7 × 10 and 1 × 7, hence 77 × 1.16 = 89.32. An empty result has no
        // first element to read.
        if (found > 0)
            QCOMPARE(whole.first().second, (7 * 10 + 7) * 1.16);
    }

    // The next page starts below the last quote shown, even once it is deleted.
    void quoteListPageAfterADeletedQuote()
    {
        QList<qint64> ids;
        for (const QString number : {"DEV-2026-0001", "DEV-2026-0002", "DEV-2026-0003"}) {
            Quote quote = newQuote(number);
            AppDb::instance().saveQuote(quote);
            ids << *quote.id;
        }
        // The first page holds quotes 3 and 2, so the page to come starts below ids[1].
        const QList<QuoteWithTotal> first = AppDb::instance().quotesPage({}, std::nullopt, 2);
        QCOMPARE(first.last().first.id, ids[1]);
        AppDb::instance().deleteQuote(ids[1]);
        // The id serves as a bound and not as a row to look up, so it still works after the
        // deletion: only quote 1 is below it. Counting an offset of two rows instead would skip
        // quote 1, as only two rows are left.
        const QList<QuoteWithTotal> next = AppDb::instance().quotesPage({}, ids[1], 2);
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first().first.number, QStringLiteral("DEV-2026-0001"));
    }

    // ---- Reads on a worker thread

    void readsOnAWorkerWithAConnectionOfItsOwn()
    {
        Client client;
        client.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(client);
        // Set by the lambda on the worker and read here only after await() has returned, so the
        // two threads do not touch it at the same time.
        QThread *worker = nullptr;
        const QList<Client> clients = test::await(readInBackground([&](StoreReader &reader) {
            worker = QThread::currentThread();
            return reader.records<Client>(QStringLiteral("SELECT * FROM clients"));
        }));
        QCOMPARE(clients, QList<Client> {client});
        // The first condition shows that the lambda ran at all, the second that it ran on another
        // thread.
        QVERIFY(worker && worker != QThread::currentThread());
        // The worker keeps its connection for the next read, until the store closes.
        QCOMPARE(QSqlDatabase::connectionNames().size(), 2);
        // Closing the store must also end the connection kept by the worker: not one name may
        // remain registered.
        closeStore();
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList {});
    }

    // The file is in write-ahead-log mode: a reader sees the last commit and
    // does not wait for the store's open transaction.
    void aReaderDoesNotWaitForTheStore()
    {
        Client first;
        first.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(first);
        QList<Client> seen;
        // The read is awaited inside the transaction, which can commit only once this callback
        // returns. A reader that waited for the commit would therefore block the very code that
        // leads to it.
        AppDb::instance().transaction([&] {
            Client second;
            second.name = QStringLiteral("Martin");
            AppDb::instance().saveClient(second);
            seen = test::await(readInBackground([](StoreReader &reader) {
                return reader.records<Client>(QStringLiteral("SELECT * FROM clients"));
            }));
        });
        // Martin was saved but not yet committed when the worker read, so only Dupont is seen.
        // After the commit the store itself lists both.
        QCOMPARE(seen, QList<Client> {first});
        QCOMPARE(AppDb::instance().clients().size(), 2);
    }

    void aFailedReadThrowsOnTheCallingThread_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("storeOpen");
        QTest::addColumn<QString>("fileMessage");
        QTest::addColumn<QString>("serverMessage");
        // Readers are read-only at the level of the database: the engine itself refuses the
        // DELETE, each with its own wording.
        QTest::newRow("a write") << "DELETE FROM clients" << true
                                 << "attempt to write a readonly database"
                                 << "cannot execute DELETE in a read-only transaction";
        QTest::newRow("a statement refused")
            << "SELECT * FROM nowhere" << true << "no such table: nowhere"
            << "relation \"nowhere\" does not exist";
        // This message comes from the application and not from an engine, so it is the same for
        // both.
        QTest::newRow("no store open")
            << "SELECT * FROM clients" << false << "La base de données n'est pas ouverte."
            << "La base de données n'est pas ouverte.";
    }
    void aFailedReadThrowsOnTheCallingThread()
    {
        QFETCH(QString, sql);
        QFETCH(bool, storeOpen);
        QFETCH(QString, fileMessage);
        QFETCH(QString, serverMessage);
        const QString message = engine() == StoreEngine::postgresql ? serverMessage : fileMessage;
        Client client;
        client.name = QStringLiteral("Dupont");
        AppDb::instance().saveClient(client);
        if (!storeOpen)
            AppDb::instance().close();
        const QString failure = test::await(failureOf(sql));
        // Only a part of the text is required, as a driver may put its own words around the
        // engine's message.
        QVERIFY2(failure.contains(message), qPrintable(failure));
        // Unlike a successful read, a failed one leaves no worker connection behind: just the
        // store's own remains, or none when the store was closed.
        QCOMPARE(QSqlDatabase::connectionNames().size(), storeOpen ? 1 : 0);
        // The client is still there, so the refused DELETE changed nothing, and the store's own
        // connection still works after the failure.
        if (storeOpen)
            QCOMPARE(AppDb::instance().clients().size(), 1);
    }

    void saveDropsEmptyLinesAndReplacesLines()
    {
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        QuoteItem blank;
        blank.qty = 4; // an empty line whatever its quantity
        // The second line has a quantity but no text and no price, so it is dropped. The third has
        // no text either but is kept for its price of 7.
        quote.items = {line(QStringLiteral("Tube"), 3, 2.5), blank, line(QString(), 1, 7)};
        quote.items.first().productRemoteId = QStringLiteral("XL:TUBE");
        AppDb::instance().saveQuote(quote);
        QVERIFY(quote.id);
        QCOMPARE(quote.items.size(), 3); // the editor keeps its empty lines

        std::optional<Quote> stored = AppDb::instance().quote(*quote.id);
        QVERIFY(stored);
        // The stored lines are the first and the third, in their order. The comparison also covers
        // the productRemoteId set above, which must survive the save and the load.
        QCOMPARE(stored->items, (QList<QuoteItem> {quote.items.at(0), quote.items.at(2)}));
        // Positions are numbered after the empty line is dropped: the third line of the editor
        // gets position 1, leaving no gap.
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
        QCOMPARE(TempStore::rowCount(QStringLiteral("quotes")), 1);
        // The two lines of the first save are gone. Without their removal the table would hold
        // three.
        QCOMPARE(TempStore::rowCount(QStringLiteral("quote_items")), 1);
    }

    void deleteQuoteRemovesLinesAndKeepsSites()
    {
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        quote.items = {line(QStringLiteral("A"), 1, 10), line(QStringLiteral("B"), 2, 10)};
        AppDb::instance().saveQuote(quote);
        // A second quote with a line of its own shows that the deletion is limited to the lines of
        // the quote given.
        Quote other = newQuote(QStringLiteral("DEV-2026-0002"));
        other.items = {line(QStringLiteral("C"), 1, 10)};
        AppDb::instance().saveQuote(other);
        Site site;
        site.name = QStringLiteral("Villa");
        site.quoteId = quote.id;
        SiteDb::instance().saveSite(site);

        AppDb::instance().deleteQuote(*quote.id);
        QVERIFY(!AppDb::instance().quote(*quote.id));
        QCOMPARE(TempStore::rowCount(QStringLiteral("quote_items")), 1);
        QCOMPARE(AppDb::instance().quote(*other.id)->items.size(), 1);
        const std::optional<Site> kept = SiteDb::instance().site(*site.id);
        QVERIFY(kept);
        // The site keeps the id of the deleted quote as it was: deleting neither clears the
        // reference nor is prevented by it. Code that follows quoteId must expect to find no
        // quote.
        QCOMPARE(kept->quoteId, quote.id);
    }

    // A line the database refuses makes the whole save fail: nothing stays
    // stored, and a new quote does not keep an id that no row has, so saving
    // it again inserts it.
    void failedSaveOfNewQuoteLeavesNoId()
    {
        addRefusal(QStringLiteral("BEFORE INSERT ON quote_items"),
                   QStringLiteral("NEW.designation = 'Refusé'"), QStringLiteral("ligne refusée"));
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        // The accepted line comes first, so the quote and one line may already be written when the
        // second is refused. That is what makes undoing the whole save necessary.
        quote.items = {line(QStringLiteral("A"), 1, 10), line(QStringLiteral("Refusé"), 1, 10)};

        try {
            AppDb::instance().saveQuote(quote);
            QFAIL("the save should have failed");
        } catch (const DbError &error) {
            QVERIFY2(error.sqliteText().contains(QStringLiteral("ligne refusée")),
                     qPrintable(error.sqliteText()));
        }
        // An id left here would make the next save an update of a row that does not exist, and the
        // quote would be lost.
        QVERIFY(!quote.id);
        QCOMPARE(TempStore::rowCount(QStringLiteral("quotes")), 0);
        QCOMPARE(TempStore::rowCount(QStringLiteral("quote_items")), 0);

        // The refusal is still in place and only targets the old designation, so changing the text
        // is enough for the save to pass.
        quote.items.last().designation = QStringLiteral("Accepté");
        AppDb::instance().saveQuote(quote);
        QVERIFY(quote.id);
        QCOMPARE(AppDb::instance().quote(*quote.id)->items.size(), 2);
    }

    void failedSaveOrDeleteKeepsStoredQuote_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("deleting");
        // Refusing the insertion strikes when the old lines are being replaced, so a failed save
        // must bring those back along with the old subject.
        QTest::newRow("save") << "BEFORE INSERT ON quote_items" << false;
        QTest::newRow("delete") << "BEFORE DELETE ON quotes" << true;
    }
    void failedSaveOrDeleteKeepsStoredQuote()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, deleting);
        Quote quote = newQuote(QStringLiteral("DEV-2026-0001"));
        quote.items = {line(QStringLiteral("A"), 1, 10), line(QStringLiteral("B"), 2, 10)};
        AppDb::instance().saveQuote(quote);
        // Read from the store before the refusal is added, as the reference for what must remain
        // after the failure.
        const Quote before = *AppDb::instance().quote(*quote.id);
        // The condition is true for any row, so the first row that reaches the trigger is refused.
        addRefusal(trigger, QStringLiteral("1 = 1"), QStringLiteral("non"));

        quote.subject = QStringLiteral("Changé");
        quote.items = {line(QStringLiteral("C"), 1, 1)};
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 deleting ? AppDb::instance().deleteQuote(*quote.id)
                                          : AppDb::instance().saveQuote(quote));
        QCOMPARE(AppDb::instance().quote(*quote.id)->items, before.items);
        QCOMPARE(AppDb::instance().quote(*quote.id)->subject, before.subject);
        // The connection is usable afterwards: no transaction was left open.
        dropRefusal();
        // The quote in memory still carries the changes that failed, so saving it again applies
        // them.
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
        // One test row is made for each column, named "table.column", so a failure names the
        // column at fault. Table and column names are put into the SQL text because only values
        // can be bound.
        for (const auto &[table, names, type] : cases) {
            for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '))) {
                QTest::addRow("%s.%s", table, qPrintable(name))
                    << QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN 'null' ELSE 'text' END "
                                      "FROM %2")
                           .arg(name, QLatin1String(table))
                    << QVariantList() << QString::fromLatin1(type);
            }
        }
        // Seeded empty, set empty, set empty in a batch.
        for (const char *key : {"company_slogan", "footer_note", "logo_b64"}) {
            QTest::addRow("setting %s", key)
                << QStringLiteral("SELECT CASE WHEN value IS NULL THEN 'null' ELSE 'text' END "
                                  "FROM settings WHERE key = ?")
                << QVariantList {QString::fromLatin1(key)} << QStringLiteral("text");
        }
    }
    void emptyTextIsTextAndAbsentValueIsNull()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(QString, type);
        saveBlankRecords();
        // The queries on tables have no WHERE clause: they rely on saveBlankRecords() having left
        // a single row of each kind.
        QCOMPARE(TempStore::scalar(sql, args).toString(), type);
    }

    void boundValuesAreNeverSql()
    {
        Client client;
        // If the name were pasted into the statement, its quote would end the text and the rest
        // would run as SQL. Bound as a value, it is stored letter for letter.
        client.name = QStringLiteral("O'Brien'); DROP TABLE clients; --");
        AppDb::instance().saveClient(client);
        // The search text goes through the same check, as it also holds a quote. Finding one
        // client shows both that it was taken literally and that the table still exists.
        QCOMPARE(AppDb::instance().clients(QStringLiteral("'); DROP")).size(), 1);
        QCOMPARE(AppDb::instance().clients().first().name, client.name);
    }
};

// Defines main() for a test without a graphical interface. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
VELMOR_TEST_GUILESS_MAIN(TestStoreQueries)
#include "test_store_queries.moc"
