#include "db.h"
#include "fake_ui.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "quotes_screen.h"

#include <QAbstractItemModelTester>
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
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<EditorUi> m_ui;
    std::unique_ptr<QuotesController> m_list;

    QStringList column(QuoteListModel::Role role) const
    {
        QStringList texts;
        QuoteListModel *quotes = m_list->quotes();
        for (int row = 0; row < quotes->rowCount(); ++row)
            texts << quotes->data(quotes->index(row), role).toString();
        return texts;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<EditorUi>();
        m_list = std::make_unique<QuotesController>();
        m_list->setUi(m_ui.get());
    }

    void cleanup()
    {
        m_list.reset();
        m_ui.reset();
        m_store.reset();
    }

    void rows()
    {
        QAbstractItemModelTester tester(m_list->quotes());
        QVERIFY(!m_list->isReady());
        m_list->reload();
        QVERIFY(m_list->isReady());
        QCOMPARE(m_list->quotes()->rowCount(), 0);

        storedQuote("DEV-2026-0001", {line("Prise", 2, 100), line("Câble", 1, 50)}, "Jean Dupont",
                    "Villa Ngaliema");
        Quote unnamed = storedQuote("DEV-2026-0002");
        unnamed.status = QuoteStatus::sent;
        unnamed.currency = "CDF";
        unnamed.taxPercent = 16;
        unnamed.items = {line("Étude", 1, 1234.5)};
        AppDb::instance().saveQuote(unnamed);
        m_list->reload();

        QCOMPARE(column(QuoteListModel::TitleRole), QStringList({"DEV-2026-0002", "Jean Dupont"}));
        QCOMPARE(column(QuoteListModel::SubtitleRole),
                 QStringList({"DEV-2026-0002 · 05/03/2026",
                              "DEV-2026-0001 · 05/03/2026 · Villa Ngaliema"}));
        QCOMPARE(column(QuoteListModel::TotalRole), QStringList({"1 432 CDF", "250,00 USD"}));
        QCOMPARE(column(QuoteListModel::StatusLabelRole), QStringList({"Envoyé", "Brouillon"}));
        QCOMPARE(column(QuoteListModel::StatusRole), QStringList({"sent", "draft"}));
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
        m_list->setSearch(search);
        QCOMPARE(m_list->search(), search);
        QCOMPARE(column(QuoteListModel::TitleRole), titles);
        QVERIFY(m_list->isReady());
    }

    void aFailedQueryShowsTheProgressIndicator()
    {
        m_list->reload();
        QVERIFY(m_list->isReady());
        AppDb::instance().execute("DROP TABLE quote_items");
        m_list->setSearch("a");
        QVERIFY(!m_list->isReady());
    }

    void aNewQuoteLeftAtOnceAddsARow()
    {
        m_list->reload();
        QCoro::waitFor(m_list->open());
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
        m_list->rowClicked(0);
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].properties.value("quoteId").toLongLong(), *quote.id);
        QCOMPARE(m_list->quotes()->rowCount(), 1);
    }

    void duplicating()
    {
        Quote source = storedQuote("DEV-2025-0042", {line("Prise", 2, 5)}, "Jean");
        source.status = QuoteStatus::accepted;
        AppDb::instance().saveQuote(source);
        m_list->reload();
        m_ui->chooseAnswers << 0;
        QCoro::waitFor(m_list->actions(0));

        QCOMPARE(m_ui->sheets.size(), 1);
        QCOMPARE(m_ui->sheets[0].size(), 2);
        QCOMPARE(m_ui->sheets[0][0].label, "Dupliquer");
        QCOMPARE(m_ui->sheets[0][1].label, "Supprimer");
        const Quote given = m_ui->opened[0].properties.value("duplicateOf").value<Quote>();
        QCOMPARE(given.items, source.items);
        QCOMPARE(column(QuoteListModel::SubtitleRole).first(), "DEV-2026-0001 · 05/03/2026");
        QCOMPARE(column(QuoteListModel::StatusLabelRole), QStringList({"Brouillon", "Accepté"}));
    }

    void duplicatingAVanishedQuoteDoesNothing()
    {
        const Quote quote = storedQuote("DEV-2026-0001");
        m_list->reload();
        AppDb::instance().deleteQuote(*quote.id);
        m_ui->chooseAnswers << 0;
        QCoro::waitFor(m_list->actions(0));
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
        QCoro::waitFor(m_list->actions(0));
        QCOMPARE(m_ui->confirmations, questions);
        if (!questions.isEmpty())
            QCOMPARE(m_ui->confirmButtons, QStringList {"Supprimer"});
        QCOMPARE(column(QuoteListModel::TitleRole), titles);
        QCOMPARE(AppDb::instance().quotes().size(), titles.size());
        QVERIFY(m_ui->opened.isEmpty());
    }
};

QTEST_MAIN(TestQuotesScreen)
#include "test_quotes_screen.moc"
