#include "await.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "invoice_db.h"
#include "invoice_list_fixtures.h"
#include "invoices_screen.h"
#include "quote_fixtures.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <qcorotask.h>

#include <functional>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// A Ui whose invoice editor does `edit` (what the person would store in it)
// and closes.
class EditorUi : public FakeUi
{
public:
    std::function<void()> edit;

    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        opened << Opened {component, properties};
        if (edit)
            edit();
        co_return QVariant();
    }
};

} // namespace

// The invoice list: its rows, chips, search and pages, what is owed at its
// top, and the way into the invoice editor.
class TestInvoicesScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<EditorUi> m_ui;
    std::unique_ptr<InvoicesController> m_list;

    QStringList column(InvoiceListModel::Role role) const
    {
        QStringList texts;
        InvoiceListModel *invoices = m_list->invoices();
        for (int row = 0; row < invoices->rowCount(); ++row)
            texts << invoices->data(invoices->index(row), role).toString();
        return texts;
    }

    QStringList numbersShown() const { return column(InvoiceListModel::NumberRole); }

    // Reloads and waits for the new sums.
    bool reloadReceivables()
    {
        QSignalSpy read(m_list.get(), &InvoicesController::receivablesChanged);
        m_list->reload();
        return read.wait();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<EditorUi>();
        m_list = std::make_unique<InvoicesController>();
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
        QAbstractItemModelTester tester(m_list->invoices());
        QVERIFY(!m_list->isReady());
        m_list->reload();
        QVERIFY(m_list->isReady());
        QCOMPARE(m_list->invoices()->rowCount(), 0);
        QCOMPARE(m_list->emptyText(), "Aucune facture pour le moment.");

        storedInvoiceMix(42);
        m_list->reload();
        QCOMPARE(numbersShown(), QStringList({"FAC-2026-0004", "FAC-2026-0003", "Brouillon",
                                              "FAC-2026-0002", "FAC-2026-0001"}));
        QCOMPARE(column(InvoiceListModel::ClientRole),
                 QStringList({"Awa Traoré", "Établissements Kasongo", "Établissements Kasongo",
                              "Établissements Kasongo", "Établissements Kasongo"}));
        QCOMPARE(column(InvoiceListModel::DateRole),
                 QStringList({"20/04/2026", "20/04/2026", "05/03/2026", "05/03/2026",
                              "05/03/2026"}));
        QCOMPARE(
            column(InvoiceListModel::TotalRole),
            QStringList({"50 000 CDF", "1 276,00 USD", "876,00 USD", "300,00 USD", "100,00 USD"}));
        QCOMPARE(column(InvoiceListModel::RemainingRole),
                 QStringList({"Reste 50 000 CDF", "Reste 1 276,00 USD", "", "Reste 200,00 USD",
                              ""}));
        QCOMPARE(column(InvoiceListModel::StatusLabelRole),
                 QStringList({"Émise", "Émise", "Brouillon", "En retard", "Payée"}));
        QCOMPARE(column(InvoiceListModel::StatusRole),
                 QStringList({"issued", "issued", "draft", "late", "paid"}));
    }

    // Each chip shows its invoices, within the search typed; an empty list
    // says which invoices it has none of, or that nothing matches.
    void chipsAndSearch_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("emptyText");
        QTest::newRow("Toutes") << "Toutes" << ""
                                << QStringList({"FAC-2026-0004", "FAC-2026-0003", "Brouillon",
                                                "FAC-2026-0002", "FAC-2026-0001"})
                                << "Aucune facture pour le moment.";
        QTest::newRow("À encaisser")
            << "À encaisser" << "" << QStringList({"FAC-2026-0004", "FAC-2026-0003", "FAC-2026-0002"})
            << "Aucune facture à encaisser.";
        QTest::newRow("En retard") << "En retard" << "" << QStringList({"FAC-2026-0002"})
                                   << "Aucune facture en retard.";
        QTest::newRow("Payées") << "Payées" << "" << QStringList({"FAC-2026-0001"})
                                << "Aucune facture payée.";
        QTest::newRow("a client, accents left out")
            << "À encaisser" << "traore" << QStringList({"FAC-2026-0004"})
            << "Aucune facture ne correspond à « traore ».";
        QTest::newRow("a quote's number") << "Toutes" << "0008" << QStringList({"FAC-2026-0004"})
                                          << "Aucune facture ne correspond à « 0008 ».";
        QTest::newRow("% stands for itself") << "Toutes" << "%" << QStringList()
                                             << "Aucune facture ne correspond à « % ».";
        QTest::newRow("nothing paid by that client")
            << "Payées" << "traoré" << QStringList() << "Aucune facture ne correspond à « traoré ».";
    }

    void chipsAndSearch()
    {
        QFETCH(QString, chip);
        QFETCH(QString, search);
        QFETCH(QStringList, numbers);
        QFETCH(QString, emptyText);
        storedInvoiceMix(42);
        m_list->reload();
        QSignalSpy filterChanged(m_list.get(), &InvoicesController::filterChanged);

        m_list->chooseFilter(chip);
        m_list->setSearch(search);
        QCOMPARE(numbersShown(), numbers);
        QCOMPARE(m_list->filterLabel(), chip == "Toutes" ? QString() : chip);
        QCOMPARE(filterChanged.size(), chip == "Toutes" ? 0 : 1);
        QCOMPARE(m_list->emptyText(), emptyText);

        // "Toutes" (or no chip) shows every invoice of the search again.
        m_list->chooseFilter("");
        QCOMPARE(m_list->filter(), InvoiceFilter::all);
        QVERIFY(numbersShown().size() >= numbers.size());
    }

    void chipLabels()
    {
        QCOMPARE(m_list->filterLabels(), QStringList({"À encaisser", "En retard", "Payées"}));
        m_list->chooseFilter("En retard");
        QCOMPARE(m_list->filter(), InvoiceFilter::late);
        m_list->chooseFilter("Toutes");
        QCOMPARE(m_list->filter(), InvoiceFilter::all);
    }

    // A hundred invoices at a time, newest first, each page below the rows
    // already there; a chip starts again from the first page of its own.
    void pagesAsThePersonScrolls()
    {
        const Quote quote = storedQuote("DEV-2026-0001", {line("Prise", 1, 10)}, "Dupont");
        for (int i = 0; i < 130; ++i) {
            Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
            InvoiceDb::instance().saveDraft(draft);
        }
        InvoiceListModel *invoices = m_list->invoices();
        m_list->reload();
        QCOMPARE(invoices->rowCount(), 100);
        const qint64 newest = *invoices->accountAt(0).invoice.id;
        QCOMPARE(*invoices->accountAt(99).invoice.id, newest - 99);

        QSignalSpy resets(invoices, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(invoices, &QAbstractItemModel::rowsInserted);
        QVERIFY(invoices->canFetchMore({}));
        invoices->fetchMore({});
        QCOMPARE(invoices->rowCount(), 130);
        QVERIFY(!invoices->canFetchMore({}));
        QCOMPARE(*invoices->accountAt(129).invoice.id, newest - 129);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserted.size(), 1);

        m_list->chooseFilter("Payées");
        QCOMPARE(invoices->rowCount(), 0);
        QVERIFY(!invoices->canFetchMore({}));
    }

    // What is owed per currency and how much of it is late, read on a worker:
    // a placeholder until the first sums arrive, then the sums shown until
    // the next ones replace them.
    void receivablesAtTheTop()
    {
        QVERIFY(!m_list->receivablesReady());
        QVERIFY(reloadReceivables());
        QVERIFY(m_list->receivablesReady());
        QCOMPARE(m_list->receivables(), QVariantList());

        storedInvoiceMix(42);
        m_list->reload();
        QVERIFY(m_list->receivablesReady());
        QCOMPARE(m_list->receivables(), QVariantList());
        QSignalSpy read(m_list.get(), &InvoicesController::receivablesChanged);
        QVERIFY(read.wait());
        const QVariantList expected {
            QVariantMap {{"owed", "50 000 CDF"}, {"late", ""}},
            QVariantMap {{"owed", "1 476,00 USD"}, {"late", "dont 200,00 USD en retard"}},
        };
        QCOMPARE(m_list->receivables(), expected);

        // A chip or a search narrows the list, not what is owed.
        m_list->chooseFilter("Payées");
        m_list->setSearch("traoré");
        QVERIFY(!read.wait(200));
        QCOMPARE(m_list->receivables(), expected);
    }

    // A row opens its invoice in the editor, "Nouvelle facture" a blank one;
    // the list and the sums are read again once the editor has closed.
    void opensTheEditor()
    {
        const InvoiceMix mix = storedInvoiceMix(42);
        QVERIFY(reloadReceivables());
        m_ui->edit = [&] {
            // More work for the same client: its quote is billed in full.
            Quote more = mix.traore;
            more.id.reset();
            more.number = QStringLiteral("DEV-2026-0010");
            AppDb::instance().saveQuote(more);
            issuedDeposit(more, 10000);
        };

        m_list->rowClicked(1);
        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].component, "InvoiceEditScreen");
        QCOMPARE(m_ui->opened[0].properties, (QVariantMap {{"invoiceId", mix.recent}}));
        QCOMPARE(numbersShown().first(), "FAC-2026-0005");
        QSignalSpy read(m_list.get(), &InvoicesController::receivablesChanged);
        QVERIFY(read.wait());
        QCOMPARE(m_list->receivables().first().toMap().value("owed"), "60 000 CDF");

        m_ui->edit = {};
        m_list->newInvoiceClicked();
        QCOMPARE(m_ui->opened.size(), 2);
        QCOMPARE(m_ui->opened[1].component, "InvoiceEditScreen");
        QCOMPARE(m_ui->opened[1].properties, QVariantMap());

        // The keys ask for the current row, none (-1) after a search.
        m_list->rowClicked(-1);
        m_list->rowClicked(m_list->invoices()->rowCount());
        QCOMPARE(m_ui->opened.size(), 2);
    }

    // The page may close while its editor is open: nothing is read for it then.
    // The period chosen is written where the person says, and told.
    void exportsForTheAccountant()
    {
        storedInvoiceMix(42);
        Clock::setNowForTesting(QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
        const auto unpin = qScopeGuard([] { Clock::setNowForTesting(std::nullopt); });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("export.csv"));
        m_ui->chooseAnswers << 2; // Cette année
        m_ui->savePathAnswers << path;

        test::await(m_list->exportForAccountant());

        QCOMPARE(m_ui->sheets.size(), 1);
        QCOMPARE(m_ui->sheets[0].size(), 4);
        QCOMPARE(m_ui->suggestedNames,
                 QStringList {QStringLiteral("Factures_2026-01-01_2026-12-31.csv")});
        QCOMPARE(m_ui->toasts,
                 QStringList {"Export enregistré : " + QDir::toNativeSeparators(path)});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QVERIFY(csv.contains("FAC-2026-0001"));

        // Dismissed: nothing asked further, nothing written.
        m_ui->chooseAnswers << std::nullopt;
        test::await(m_list->exportForAccountant());
        QCOMPARE(m_ui->suggestedNames.size(), 1);
        QCOMPARE(m_ui->toasts.size(), 1);
    }

    void closedWhileTheEditorIsOpen()
    {
        storedInvoiceMix(42);
        m_list->reload();
        m_ui->edit = [&] { m_list.reset(); };
        test::await(m_list->open());
        QVERIFY(!m_list);
    }
};

VELMOR_TEST_MAIN(TestInvoicesScreen)
#include "test_invoices_screen.moc"
