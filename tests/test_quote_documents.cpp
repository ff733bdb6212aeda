/*
 * Runs the quote editor's document actions against a scripted Ui, then checks what reached that Ui
 * and what ended up in the store. A test queues its answer to the type sheet before calling an
 * action, awaits the action's task, and reads the previews, shares and toasts the Ui recorded.
 * HeldUi puts a wait in front of the same recordings, so that a controller can be destroyed while
 * its coroutine is suspended. The quote is also read back from the store, since a status or
 * subject changed only in the controller would otherwise pass.
 */
#include "await.h"
#include "db.h"
#include "quote_editor_fixture.h"
#include "quote_fixtures.h"
#include "test_main.h"

#include <QFile>
#include <QTest>
#include <qcorosignal.h>
#include <qcorotask.h>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// A scripted Ui whose pages (the preview, the share, an opened page such as
// the signature pad) stay open until the test closes them.
class HeldUi : public FakeUi
{
    Q_OBJECT
public:
    using FakeUi::FakeUi;

    // The signal wakes only coroutines already suspended on it, so the action has to be started
    // before this is called.
    void closePages() { emit pagesClosed(); }

    // The wait comes before the call to FakeUi, so nothing is recorded until the pages close. The
    // parameters are references held across that wait: what the caller passes has to live until
    // the task is finished.
    QCoro::Task<> preview(const QString &title, const QByteArray &pdf,
                          const QString &fileName) override
    {
        co_await qCoro(this, &HeldUi::pagesClosed);
        co_await FakeUi::preview(title, pdf, fileName);
    }
    QCoro::Task<> share(const QByteArray &bytes, const QString &fileName) override
    {
        co_await qCoro(this, &HeldUi::pagesClosed);
        co_await FakeUi::share(bytes, fileName);
    }
    // The queued answer is returned only after the wait, as a signature would be when the person
    // closes the pad.
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        co_await qCoro(this, &HeldUi::pagesClosed);
        co_return co_await FakeUi::open(component, properties);
    }

signals:
    void pagesClosed();
};
} // namespace

// The documents the quote editor makes of its quote: the type asked first,
// the preview, the share with its copy in the documents folder, and an
// editor closed while the page it opened is still shown.
class TestQuoteDocuments : public QuoteEditorTestCase
{
    Q_OBJECT

private slots:
    void documentTypeSheet()
    {
        auto controller = editor();
        // Answers are positions in the sheet: 2 is the third label, "Bon de commande", hence
        // purchaseOrder.
        m_ui->chooseAnswers << 2;
        QCOMPARE(test::await(controller->pickDocType("Titre")), DocType::purchaseOrder);
        QCOMPARE(m_ui->sheets.size(), 1);
        QStringList labels;
        for (const SheetOption &option : m_ui->sheets[0])
            labels << option.label;
        QCOMPARE(labels,
                 QStringList({"Devis", "Facture proforma", "Bon de commande", "Bon de livraison"}));
        // The single queued answer is used up, so this second sheet gets none and the type comes
        // back as nullopt.
        QCOMPARE(test::await(controller->pickDocType("Titre")), std::nullopt);
    }

    void previewSavesFirst()
    {
        auto controller = editorOn({line("Prise", 2, 5)});
        controller->setSubject("Aperçu");
        // Position 1 is the proforma. Its title puts "PF-" before the quote's number, and the file
        // name is that title with underscores for spaces.
        m_ui->chooseAnswers << 1;
        test::await(controller->preview());
        QCOMPARE(m_ui->previews.size(), 1);
        const FakeUi::Document &document = m_ui->previews[0];
        QCOMPARE(document.title, "Facture proforma PF-DEV-2026-0100");
        QCOMPARE(document.fileName, "Facture_proforma_PF-DEV-2026-0100.pdf");
        QVERIFY(document.bytes.startsWith("%PDF"));
        // The subject was only typed, never saved by the test: finding it in the store shows that
        // preview() saves by itself.
        QVERIFY(!controller->isDirty());
        QCOMPARE(stored(*controller->quote().id).subject, "Aperçu");
        QVERIFY(m_ui->shares.isEmpty());
    }

    // With no answer queued, both actions stop at the type sheet, which comes before the save:
    // even the new quote stays out of the store.
    void nothingHappensWithoutADocumentType()
    {
        auto controller = editor();
        test::await(controller->preview());
        test::await(controller->share());
        QVERIFY(m_ui->previews.isEmpty());
        QVERIFY(m_ui->shares.isEmpty());
        QVERIFY(AppDb::instance().quotes().isEmpty());
    }

    // The type is a position in the sheet. Only the quote itself (0) turns a draft into a sent
    // one; the proforma (1) and the delivery note (3) leave it a draft, and an accepted quote is
    // not brought back to sent.
    void sendingAQuoteMakesItSent_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        const int draft = int(QuoteStatus::draft);
        const int sent = int(QuoteStatus::sent);
        const int accepted = int(QuoteStatus::accepted);
        QTest::newRow("draft quote") << 0 << draft << sent;
        QTest::newRow("draft proforma") << 1 << draft << draft;
        QTest::newRow("draft delivery note") << 3 << draft << draft;
        QTest::newRow("accepted quote") << 0 << accepted << accepted;
    }

    void sendingAQuoteMakesItSent()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(int, expected);
        auto controller = editor();
        controller->setStatusIndex(status);
        m_ui->chooseAnswers << type;
        test::await(controller->share());
        QCOMPARE(m_ui->shares.size(), 1);
        const FakeUi::Document &shared = m_ui->shares[0];
        QVERIFY(shared.bytes.startsWith("%PDF"));
        // The copy goes to a "Velmor" folder under the documents folder, and must hold the very
        // bytes that were shared.
        QFile copy(m_dirs->documents() + "/Velmor/" + shared.fileName);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), shared.bytes);
        QVERIFY(m_ui->toasts.isEmpty());
        QCOMPARE(int(controller->quote().status), expected);
        // The new status has to be in the store as well as in the editor, so it is saved after the
        // share and leaves nothing dirty.
        QCOMPARE(int(stored(*controller->quote().id).status), expected);
        QVERIFY(!controller->isDirty());
    }

    void aFailedShareIsToldAndChangesNothing()
    {
        auto controller = editor();
        m_ui->shareError = "Le partage a échoué.";
        m_ui->chooseAnswers << 0;
        test::await(controller->share());
        QCOMPARE(m_ui->toasts, QStringList {"Le partage a échoué."});
        QCOMPARE(controller->quote().status, QuoteStatus::draft);
        // The quote was new, so finding it in the store at all shows that it was saved before the
        // share failed; only the change to sent is missing.
        QCOMPARE(stored(*controller->quote().id).status, QuoteStatus::draft);
    }

    void aCopyThatCannotBeWrittenIsToldAndNothingIsShared()
    {
        // A file where the documents folder should be: the "Velmor" folder cannot be made.
        QFile blocker(m_dirs->root() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // Closing leaves an empty file on the disk, and its path then serves as the documents
        // folder.
        blocker.close();
        m_dirs->setDocuments(blocker.fileName());
        auto controller = editor();
        m_ui->chooseAnswers << 0;
        test::await(controller->share());
        QCOMPARE(m_ui->toasts.size(), 1);
        QVERIFY(!m_ui->toasts[0].isEmpty());
        // The copy is written before the share is offered, so a failed copy ends the action there,
        // with the quote already stored as a draft.
        QVERIFY(m_ui->shares.isEmpty());
        QCOMPARE(stored(*controller->quote().id).status, QuoteStatus::draft);
    }

    // An editor closed while a page it opened is still shown (with the
    // window) is left alone when that page closes: nothing more is said,
    // stored or marked.
    void anEditorClosedMeanwhileIsLeftAlone_data()
    {
        // Preview and share save the quote before they open their page, so one quote is stored by
        // then. The signature is saved only once the pad has answered, so a new quote whose editor
        // is gone by then is never stored.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shareError");
        QTest::addColumn<int>("storedQuotes");
        QTest::newRow("preview") << "preview"
                                 << "" << 1;
        QTest::newRow("share") << "share"
                               << "" << 1;
        QTest::newRow("failed share") << "share"
                                      << "Le partage a échoué." << 1;
        QTest::newRow("client signature") << "sign"
                                          << "" << 0;
    }

    void anEditorClosedMeanwhileIsLeftAlone()
    {
        QFETCH(QString, action);
        QFETCH(QString, shareError);
        QFETCH(int, storedQuotes);
        // The Ui is declared before the controller and the task, so it outlives both; the
        // suspended coroutine still needs it after the controller is gone.
        HeldUi ui;
        ui.shareError = shareError;
        ui.chooseAnswers << 0; // the quote, which a share would mark as sent
        ui.openAnswers["SignatureScreen"] << QByteArray("\x89PNG");
        auto controller = std::make_unique<QuoteEditController>();
        controller->setUi(&ui);
        controller->setStandardDirs(m_dirs.get());
        controller->load({});
        // Only the chosen action is called. A QCoro task starts running at once, so it is already
        // waiting on pagesClosed when this statement ends.
        QCoro::Task<> task = action == "preview" ? controller->preview()
            : action == "share"                  ? controller->share()
                                                 : controller->clientSign();
        // The order matters: the controller goes first, then the pages close, and the resumed
        // coroutine has to finish without touching it.
        controller.reset();
        ui.closePages();
        test::await(std::move(task));
        QVERIFY(ui.toasts.isEmpty());
        const auto quotes = AppDb::instance().quotes();
        QCOMPARE(quotes.size(), storedQuotes);
        // For the signature case the list is empty and this loop checks nothing; the count above
        // is what covers it.
        for (const auto &[quote, total] : quotes) {
            QCOMPARE(quote.status, QuoteStatus::draft);
            QCOMPARE(quote.clientSignature, "");
        }
    }
};

VELMOR_TEST_MAIN(TestQuoteDocuments)
#include "test_quote_documents.moc"
