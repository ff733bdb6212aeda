/*
 * Runs the quotes list controller on a store made anew for each test, with a scripted Ui, and
 * checks the rows its model gives a view. A test seeds the store, calls reload() or setSearch(),
 * then reads the model back through its roles or quoteAt(). Answers to sheets and questions are
 * queued on the Ui before the coroutine that asks for them is awaited. Opening an editor runs a
 * real QuoteEditController, so the rows that appear after open() are what that editor left in the
 * store.
 */
#include "await.h"
#include "db.h"
#include "fake_ui.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "quotes_screen.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// A Ui whose quote editor is a real one, left at once, as the person would
// leave it without typing anything.
class EditorUi : public FakeUi
{
public:
    // The call is recorded before the editor runs, so a test can check what was asked for. The
    // body has no co_await, so the editor is started, left and destroyed before open() returns. A
    // key missing from the properties gives start() an invalid QVariant: both are invalid for a
    // new quote.
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        opened << Opened {component, properties};
        QuoteEditController editor;
        editor.setUi(this);
        editor.start(properties.value("quoteId"), properties.value("duplicateOf"));
        editor.leave();
        co_return QVariant();
    }
};

} // namespace

class TestQuotesScreen : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the controller goes before the Ui it points to,
    // and the store goes last.
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<EditorUi> m_ui;
    std::unique_ptr<QuotesController> m_list;

    // Goes through data() as a view does, over the rows loaded so far; quotes on pages not fetched
    // yet are left out.
    QStringList column(QuoteListModel::Role role) const
    {
        QStringList texts;
        QuoteListModel *quotes = m_list->quotes();
        for (int row = 0; row < quotes->rowCount(); ++row)
            texts << quotes->data(quotes->index(row), role).toString();
        return texts;
    }

    // Reads the quote itself because the title role shows the client name when there is one. It
    // matches storedNumbers() once the last page is fetched.
    QStringList numbersShown() const
    {
        QStringList numbers;
        for (int row = 0; row < m_list->quotes()->rowCount(); ++row)
            numbers << m_list->quotes()->quoteAt(row).number;
        return numbers;
    }

    // The expected order, asked straight from the store without paging. The total that comes with
    // each quote is not needed here.
    static QStringList storedNumbers(const QString &search = {})
    {
        QStringList numbers;
        for (const auto &[quote, total] : AppDb::instance().quotes(search))
            numbers << quote.number;
        return numbers;
    }

private slots:
    // QTest runs this before each test and again before each data row, so numbering restarts and
    // no row sees the quotes of another. The list starts unread: tests call reload() themselves.
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<EditorUi>();
        m_list = std::make_unique<QuotesController>();
        m_list->setUi(m_ui.get());
    }

    // The controller holds a plain pointer to the Ui, so it must go first.
    void cleanup()
    {
        m_list.reset();
        m_ui.reset();
        m_store.reset();
    }

    void rows()
    {
        QAbstractItemModelTester tester(m_list->quotes());
        // Ready means that the store has been read, not that there are rows: the empty store below
        // is ready with none.
        QVERIFY(!m_list->isReady());
        m_list->reload();
        QVERIFY(m_list->isReady());
        QCOMPARE(m_list->quotes()->rowCount(), 0);

        storedQuote("DEV-2026-0001", {line("Prise", 2, 100), line("Câble", 1, 50)}, "Jean Dupont",
                    "Villa Ngaliema");
        // Stored once to get its id, then changed and saved again, which updates the same quote:
        // two rows are expected, not three.
        Quote unnamed = storedQuote("DEV-2026-0002");
        unnamed.status = QuoteStatus::sent;
        unnamed.currency = "CDF";
        unnamed.taxPercent = 16;
        unnamed.items = {line("Étude", 1, 1234.5)};
        AppDb::instance().saveQuote(unnamed);
        m_list->reload();

        // A quote without a client takes its number as title. The subject ends the subtitle when
        // there is one.
        QCOMPARE(column(QuoteListModel::TitleRole), QStringList({"DEV-2026-0002", "Jean Dupont"}));
        QCOMPARE(column(QuoteListModel::SubtitleRole),
                 QStringList({"DEV-2026-0002 · 05/03/2026",
                              "DEV-2026-0001 · 05/03/2026 · Villa Ngaliema"}));
        // The francs match rounding to whole units before adding: 1234.5 becomes 1235, its 16 %
        // tax 197.6 becomes 198, and the sum is 1433. Rounding just the end result, 1432.02, would
        // show 1 432. The dollar quote is 2 x 100 + 50.
        QCOMPARE(column(QuoteListModel::TotalRole), QStringList({"1 433 CDF", "250,00 USD"}));
        QCOMPARE(column(QuoteListModel::StatusLabelRole), QStringList({"Envoyé", "Brouillon"}));
        QCOMPARE(column(QuoteListModel::StatusRole), QStringList({"sent", "draft"}));
    }

    // The list reads a page of a hundred quotes at a time, newest first, as
    // the view asks for more; each page goes below the rows already there. A
    // search starts again from the first page of its own quotes.
    void pagesAsThePersonScrolls()
    {
        storedQuotes(250);
        QuoteListModel *quotes = m_list->quotes();
        m_list->reload();
        // The first page runs from quote 250 down to quote 151.
        QCOMPARE(quotes->rowCount(), 100);
        QCOMPARE(quotes->quoteAt(0).number, "DEV-2026-0250");
        QCOMPARE(quotes->quoteAt(99).number, "DEV-2026-0151");

        // Set up after the first reload, so that its reset is not counted. Further pages must
        // arrive as insertions: a reset would make a view lose its scroll position.
        QSignalSpy resets(quotes, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(quotes, &QAbstractItemModel::rowsInserted);
        QVERIFY(quotes->canFetchMore({}));
        quotes->fetchMore({});
        QCOMPARE(quotes->rowCount(), 200);
        quotes->fetchMore({});
        QVERIFY(!quotes->canFetchMore({}));
        QCOMPARE(numbersShown(), storedNumbers());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserted.size(), 2);
        // Arguments 1 and 2 are the first and last new row, both included: the third page holds
        // the 50 quotes left.
        QCOMPARE(inserted[1].at(1).toInt(), 200);
        QCOMPARE(inserted[1].at(2).toInt(), 249);

        // "Client 1", "Client 10" to "Client 19", "Client 100" to "Client 199".
        m_list->setSearch("Client 1");
        // The search finds 1 + 10 + 100 = 111 quotes. Newest first, the first page is exactly 199
        // down to 100, and the second brings the other 11, ending with the oldest.
        QCOMPARE(quotes->rowCount(), 100);
        QCOMPARE(quotes->quoteAt(0).clientName, "Client 199");
        QCOMPARE(quotes->quoteAt(99).clientName, "Client 100");
        quotes->fetchMore({});
        QCOMPARE(numbersShown(), storedNumbers("Client 1"));
        QCOMPARE(column(QuoteListModel::TitleRole).last(), "Client 1");
    }

    // The rows as the view sees them while the person searches and deletes
    // (the model tester reads further pages by itself): only the quotes of the
    // latest query, each once, in the store's order.
    void pagedRowsFollowTheirQuery()
    {
        storedQuotes(250);
        QuoteListModel *quotes = m_list->quotes();
        QAbstractItemModelTester tester(quotes);
        m_list->reload();
        // The tester may already have fetched some pages, so the loop runs until nothing is left
        // instead of expecting a count per page.
        while (quotes->canFetchMore({}))
            quotes->fetchMore({});
        QCOMPARE(numbersShown(), storedNumbers());

        m_list->setSearch("Client 2");
        while (quotes->canFetchMore({}))
            quotes->fetchMore({});
        QCOMPARE(numbersShown(), storedNumbers("Client 2"));
        QCOMPARE(quotes->rowCount(), 1 + 10 + 51); // 2, 20 to 29, 200 to 250

        m_list->setSearch("");
        // 1 is the index of "Supprimer" in the sheet. Row 0 is the newest quote, 0250, so 249 stay
        // with 0249 on top.
        m_ui->chooseAnswers << 1;
        m_ui->confirmAnswers << true;
        test::await(m_list->actions(0));
        while (quotes->canFetchMore({}))
            quotes->fetchMore({});
        QCOMPARE(numbersShown(), storedNumbers());
        QCOMPARE(quotes->rowCount(), 249);
        QCOMPARE(quotes->quoteAt(0).number, "DEV-2026-0249");
        QVERIFY(m_list->isReady());
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("everything") << "" << QStringList({"Awa", "Jean", "DEV-2026-0001"});
        QTest::newRow("number") << "0002" << QStringList({"Jean"});
        QTest::newRow("client, any case") << "AWA" << QStringList({"Awa"});
        QTest::newRow("subject") << "toiture" << QStringList({"Awa"});
        QTest::newRow("nothing") << "xyz" << QStringList();
        // None of the three quotes has a blank in its number, client or subject. Were the search
        // trimmed, it would be empty and list all three.
        QTest::newRow("blanks are searched") << " " << QStringList();
    }

    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        storedQuote("DEV-2026-0001");
        storedQuote("DEV-2026-0002", {}, "Jean");
        storedQuote("DEV-2026-0003", {}, "Awa", "Toiture");
        m_list->reload();
        // No second reload(): setting the search runs the query by itself.
        m_list->setSearch(search);
        QCOMPARE(m_list->search(), search);
        QCOMPARE(column(QuoteListModel::TitleRole), titles);
        QVERIFY(m_list->isReady());
    }

    // A list that cannot be read keeps the rows it showed.
    void aFailedQueryKeepsTheRows()
    {
        storedQuote("DEV-2026-0001");
        m_list->reload();
        QVERIFY(m_list->isReady());
        // The next query must fail. The number holds no "a", so a query that worked would have
        // emptied the list; the row still there shows that the old rows were kept.
        AppDb::instance().execute("DROP TABLE quotes");
        m_list->setSearch("a");
        QVERIFY(m_list->isReady());
        QCOMPARE(m_list->quotes()->rowCount(), 1);
    }

    // Nothing is reloaded after open(), so the list must refresh itself once the editor is done.
    // Leaving a new quote untouched still stores it as a draft.
    void aNewQuoteLeftAtOnceAddsARow()
    {
        m_list->reload();
        test::await(m_list->open());
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].component, "QuoteEditScreen");
        QVERIFY(m_ui->opened[0].properties.isEmpty());
        QCOMPARE(column(QuoteListModel::TitleRole), QStringList {"DEV-2026-0001"});
        QCOMPARE(column(QuoteListModel::StatusLabelRole), QStringList {"Brouillon"});
    }

    void openingAStoredQuote()
    {
        const Quote quote = storedQuote("DEV-2026-0007");
        m_list->reload();
        // Not awaited: EditorUi::open() does not suspend, so the call is already recorded here.
        // Leaving the stored quote unchanged adds no row.
        m_list->rowClicked(0);
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].properties.value("quoteId").toLongLong(), *quote.id);
        QCOMPARE(m_list->quotes()->rowCount(), 1);
    }

    // The copy starts afresh: a number of the current year, today's date on the test clock and
    // draft status, whatever the source had. The source keeps its own status.
    void duplicating()
    {
        Quote source = storedQuote("DEV-2025-0042", {line("Prise", 2, 5)}, "Jean");
        source.status = QuoteStatus::accepted;
        AppDb::instance().saveQuote(source);
        m_list->reload();
        m_ui->chooseAnswers << 0;
        test::await(m_list->actions(0));

        QCOMPARE(m_ui->sheets.size(), 1);
        QCOMPARE(m_ui->sheets[0].size(), 2);
        QCOMPARE(m_ui->sheets[0][0].label, "Dupliquer");
        QCOMPARE(m_ui->sheets[0][1].label, "Supprimer");
        // The editor is handed a whole quote, items included, and not an id.
        const Quote given = m_ui->opened[0].properties.value("duplicateOf").value<Quote>();
        QCOMPARE(given.items, source.items);
        QCOMPARE(column(QuoteListModel::SubtitleRole).first(), "DEV-2026-0001 · 05/03/2026");
        QCOMPARE(column(QuoteListModel::StatusLabelRole), QStringList({"Brouillon", "Accepté"}));
    }

    void duplicatingAVanishedQuoteDoesNothing()
    {
        const Quote quote = storedQuote("DEV-2026-0001");
        m_list->reload();
        // Deleted behind the list's back, so row 0 is still shown. The action has to look the
        // quote up again and open nothing when it is gone.
        AppDb::instance().deleteQuote(*quote.id);
        m_ui->chooseAnswers << 0;
        test::await(m_list->actions(0));
        QVERIFY(m_ui->opened.isEmpty());
    }

    void deleting_data()
    {
        QTest::addColumn<std::optional<int>>("choice");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("titles");
        const QStringList question {"Supprimer le devis DEV-2026-0002 ?"};
        QTest::newRow("confirmed")
            << std::optional(1) << true << question << QStringList {"DEV-2026-0001"};
        QTest::newRow("cancelled") << std::optional(1) << false << question
                                   << QStringList({"DEV-2026-0002", "DEV-2026-0001"});
        // No choice means that the sheet was closed. The queued yes would delete the quote if the
        // question were asked by mistake.
        QTest::newRow("sheet dismissed") << std::optional<int>() << true << QStringList()
                                         << QStringList({"DEV-2026-0002", "DEV-2026-0001"});
    }

    void deleting()
    {
        QFETCH(std::optional<int>, choice);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, titles);
        storedQuote("DEV-2026-0001");
        storedQuote("DEV-2026-0002", {line("Prise", 1, 1)});
        m_list->reload();
        m_ui->chooseAnswers << choice;
        m_ui->confirmAnswers << confirmed;
        test::await(m_list->actions(0));
        QCOMPARE(m_ui->confirmations, questions);
        if (!questions.isEmpty())
            QCOMPARE(m_ui->confirmButtons, QStringList {"Supprimer"});
        QCOMPARE(column(QuoteListModel::TitleRole), titles);
        // Counted in the store too, so a row that merely left the model would not pass for a
        // deletion.
        QCOMPARE(AppDb::instance().quotes().size(), titles.size());
        QVERIFY(m_ui->opened.isEmpty());
    }

    void aRefusedDeletionIsShown()
    {
        storedQuote("DEV-2026-0001");
        // The trigger aborts the DELETE with its own message, which must reach the person word for
        // word while the row stays.
        AppDb::instance().execute("CREATE TRIGGER refuse BEFORE DELETE ON quotes "
                                  "BEGIN SELECT RAISE(ABORT, 'suppression refusée'); END");
        m_list->reload();
        m_ui->chooseAnswers << 1;
        m_ui->confirmAnswers << true;
        test::await(m_list->actions(0));
        QCOMPARE(m_ui->toasts, QStringList {"suppression refusée"});
        QCOMPARE(column(QuoteListModel::TitleRole), QStringList {"DEV-2026-0001"});
    }

    // Enter or the menu key with no current row (after a search) asks for row -1.
    void rowsNotShownDoNothing()
    {
        storedQuote("DEV-2026-0001");
        m_list->reload();
        // The two indexes just outside the single valid row 0, each both clicked and held.
        for (const int row : {-1, 1}) {
            m_list->rowClicked(row);
            m_list->rowHeld(row);
        }
        QVERIFY(m_ui->opened.isEmpty());
        QVERIFY(m_ui->sheets.isEmpty());
    }
};

VELMOR_TEST_MAIN(TestQuotesScreen)
#include "test_quotes_screen.moc"
