/*
 * Drives the invoice editor controller, the payment and credit note forms, the quote editor's
 * invoicing and the settings controller as a user would, then checks what the screens show and
 * what the store holds. Each test starts from a fresh store, a scripted fake UI and a pinned
 * clock, so numbers, dates and due dates are exact. Most tests go through the same chain: a stored
 * quote of 1160,00 USD becomes an invoice draft, is loaded into an editor, then perhaps issued,
 * paid or credited. Answers to questions and dialogs are queued on the fake UI before the awaited
 * call that asks for them, and what was asked, opened or announced is read back from it
 * afterwards.
 */
#include "await.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "invoice_db.h"
#include "invoice_edit_screen.h"
#include "invoice_forms.h"
#include "issued_documents.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "quote_follow_ups.h"
#include "settings.h"
#include "settings_screen.h"
#include "temp_store.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// The year of this date shows up in the expected numbers (FAC-2026-0001, AV-2026-0001), its day
// and month in the due dates and in the question asked before a payment is deleted. Changing it
// means changing those expectations too.
const QDateTime pinnedNow(QDate(2026, 3, 5), QTime(10, 30));

// 1 000,00 of materials and 16 % tax: 1 160,00 in all.
Quote storedQuoteOfAThousand()
{
    // Two lines of 500 each (4 x 125 and 10 x 50), so the net is 1000 and the row count checked in
    // editDraft() is 2.
    Quote quote = storedQuote(QStringLiteral("DEV-2026-0007"),
                              {line(QStringLiteral("Câble"), 4, 125),
                               line(QStringLiteral("Disjoncteur"), 10, 50)},
                              QStringLiteral("Établissements Kasongo"));
    // The rate is set before the quote is saved, so that the stored quote and the returned copy
    // agree on the 1160 total.
    quote.taxPercent = 16;
    AppDb::instance().saveQuote(quote);
    return quote;
}

// Dereferences the invoice's id without a check, so the editor must hold an invoice that is
// already stored.
Payment paymentOf(const InvoiceEditController &editor, double amount)
{
    Payment payment;
    payment.invoiceId = *editor.invoice().id;
    payment.date = pinnedNow.date();
    payment.amount = amount;
    payment.method = PaymentMethod::cash;
    return payment;
}

} // namespace

// The invoice editor through its controller: a draft edited with the quote
// editor's body, issued, paid, credited; and "Facturer…" from a quote.
class TestInvoiceEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<FreshStore> m_store;
    // Editors are given this raw pointer through setUi(), so the fake must outlive them. They are
    // locals of each test and are gone before cleanup() releases it.
    std::unique_ptr<FakeUi> m_ui;

    // A draft of the whole quote of a thousand, stored, in an editor.
    std::unique_ptr<InvoiceEditController> editorOnDraft()
    {
        // The draft goes to the store before its id is handed to load(), since the editor opens an
        // invoice by id and not from the object built here.
        Invoice draft = InvoiceDb::draftFrom(storedQuoteOfAThousand(), InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);
        auto editor = std::make_unique<InvoiceEditController>();
        editor->setUi(m_ui.get());
        editor->load(draft.id);
        return editor;
    }

    // The same draft, issued through the editor.
    std::unique_ptr<InvoiceEditController> editorOnIssued()
    {
        auto editor = editorOnDraft();
        // issue() asks for confirmation while it is being awaited, so the answer has to be in the
        // queue beforehand.
        m_ui->confirmAnswers.enqueue(true);
        test::await(editor->issue());
        return editor;
    }

    // Plays a payment through the dialog's answer instead of calling the store. The queued value
    // stands for what the dialog returns, so PaymentForm's own checks play no part, and an amount
    // as high as 2000 on an invoice of 1160 reaches the controller.
    void pay(InvoiceEditController &editor, double amount)
    {
        m_ui->openAnswers["PaymentDialog"].enqueue(QVariant::fromValue(paymentOf(editor, amount)));
        test::await(editor.addPayment());
    }

private slots:
    // Qt Test runs this before each test function, and again for each data row, so no invoice
    // number or setting carries over from one case to the next.
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<FakeUi>();
        Clock::setNowForTesting(pinnedNow);
        ensureLegalMentions();
    }
    // Runs after a failed test as well, which keeps the pinned clock from leaking into the next
    // one.
    void cleanup()
    {
        Clock::setNowForTesting(std::nullopt);
        m_ui.reset();
        m_store.reset();
    }

    // A draft is edited as a quote is, and stored by "Enregistrer" or on leaving.
    void editDraft()
    {
        // Two stored lines are loaded and a third, empty one is added, yet the invoice read back
        // from the store has two again. The subject proves that leaving did save the draft.
        auto editor = editorOnDraft();
        QVERIFY(editor->isDraft());
        QVERIFY(!editor->body()->isReadOnly());
        QCOMPARE(editor->body()->lines()->rowCount(), 2);
        editor->body()->setSubject(QStringLiteral("Tableau électrique"));
        editor->body()->addLine();
        QVERIFY(editor->isDirty());
        // The spy has to exist before leave(), as it records only signals emitted after its
        // construction.
        QSignalSpy closed(editor.get(), &InvoiceEditController::closeRequested);
        editor->leave();
        QCOMPARE(closed.count(), 1);
        const Invoice stored = *InvoiceDb::instance().invoice(*editor->invoice().id);
        QCOMPARE(stored.body.subject, QStringLiteral("Tableau électrique"));
        QCOMPARE(stored.body.items.size(), 2); // the empty line is not stored
    }

    // An unreadable number keeps the draft open and says which field.
    void unreadableNumberKeepsDraft()
    {
        auto editor = editorOnDraft();
        // Two decimal commas cannot form one number. The text is accepted into the field, and it
        // is leave() that stops on it: no closeRequested, and a toast to correct the field.
        editor->body()->totals()->setTaxPercent(QStringLiteral("1,2,3"));
        QSignalSpy closed(editor.get(), &InvoiceEditController::closeRequested);
        editor->leave();
        QCOMPARE(closed.count(), 0);
        QVERIFY(m_ui->toasts.last().startsWith(QStringLiteral("Corrigez ")));
    }

    // Issuing asks first, gives the number and the due date from the
    // payment terms, and leaves the invoice read-only.
    void issue_data()
    {
        // Each row gives the text of the setting and the due date counted from 5 March 2026. 15
        // days lead to 20 March; 30 days lead to 4 April, March having 31 days. Absent and
        // unreadable settings both fall back to 30.
        QTest::addColumn<QString>("paymentDays");
        QTest::addColumn<QDate>("dueDate");
        QTest::newRow("setting absent") << QString() << QDate(2026, 4, 4);
        QTest::newRow("15 days") << QStringLiteral("15") << QDate(2026, 3, 20);
        QTest::newRow("unreadable") << QStringLiteral("deux") << QDate(2026, 4, 4);
    }
    void issue()
    {
        QFETCH(QString, paymentDays);
        QFETCH(QDate, dueDate);
        // Stored before the invoice is issued, because the due date is worked out from this
        // setting.
        Settings::instance().set(QStringLiteral("payment_days"), paymentDays);
        auto editor = editorOnDraft();

        // First round, declined: the invoice must still be a draft, and the question must warn
        // that it can no longer be modified afterwards. The second round accepts on the same
        // editor, so a refusal leaves it usable.
        m_ui->confirmAnswers.enqueue(false);
        test::await(editor->issue());
        QVERIFY(editor->isDraft());
        QVERIFY(m_ui->confirmations.last().contains(QStringLiteral("ne pourra plus être modifiée")));
        QCOMPARE(m_ui->confirmButtons.last(), QStringLiteral("Émettre"));

        m_ui->confirmAnswers.enqueue(true);
        test::await(editor->issue());
        QVERIFY(!editor->isDraft());
        // A fresh store makes this the first invoice of the year. The declined attempt above used
        // up no number.
        QCOMPARE(editor->number(), QStringLiteral("FAC-2026-0001"));
        QCOMPARE(editor->invoice().dueDate, dueDate);
        QVERIFY(editor->body()->isReadOnly());
        QCOMPARE(editor->statusLabel(), QStringLiteral("Émise"));
        QCOMPARE(m_ui->toasts.last(), QStringLiteral("Facture FAC-2026-0001 émise."));
    }

    // Payments: what remains is offered; more than that is refused with the
    // store's sentence; three payments make it paid; one deleted after a question.
    void payments()
    {
        auto editor = editorOnIssued();
        QVERIFY(editor->canPay());
        // An empty answer is a dialog closed without a payment. The fake still records the
        // properties it was opened with, which is how the offered amount of 1160 is read.
        m_ui->openAnswers["PaymentDialog"].enqueue(QVariant());
        test::await(editor->addPayment());
        const QVariantMap offered = m_ui->opened.last().properties;
        QCOMPARE(offered.value("payment").value<Payment>().amount, 1160.0);
        QCOMPARE(offered.value("currency").toString(), QStringLiteral("USD"));

        // More than the 1160 owed: no payment may be recorded.
        pay(*editor, 2000);
        QVERIFY(editor->paymentList().isEmpty());
        // Copied at once, because last() would give a later toast if the payments below add their
        // own.
        const QString refusal = m_ui->toasts.last();

        // 500 + 500 leaves 160 of the 1160, hence partly paid; the next 160 brings it to zero and
        // closes the invoice to further payments.
        pay(*editor, 500);
        pay(*editor, 500);
        QCOMPARE(editor->statusLabel(), QStringLiteral("Partiellement payée"));
        QCOMPARE(editor->account().remaining(), 160.0);
        pay(*editor, 160);
        QCOMPARE(editor->paymentList().size(), 3);
        QCOMPARE(editor->statusLabel(), QStringLiteral("Payée"));
        QVERIFY(!editor->canPay());
        QVERIFY(!refusal.startsWith(QStringLiteral("Paiement de")));

        m_ui->confirmAnswers.enqueue(false);
        // Index 2 is the third payment, the one of 160, as the wording of the question confirms.
        // Declining keeps all three; accepting leaves two, and the 160 is owed again.
        test::await(editor->deletePayment(2));
        QCOMPARE(editor->paymentList().size(), 3);
        QCOMPARE(m_ui->confirmations.last(),
                 QStringLiteral("Supprimer le paiement de 160,00 USD du 05/03/2026 ?"));
        m_ui->confirmAnswers.enqueue(true);
        test::await(editor->deletePayment(2));
        QCOMPARE(editor->paymentList().size(), 2);
        QCOMPARE(editor->account().remaining(), 160.0);
    }

    // A credit note offers what remains, needs a reason and lowers what is owed.
    void creditNote()
    {
        auto editor = editorOnIssued();
        m_ui->openAnswers["CreditNoteDialog"].enqueue(
            QVariantMap {{"amount", 160.0}, {"reason", QStringLiteral("Remise accordée")}});
        test::await(editor->addCreditNote());
        // The dialog is offered the amount as text with a decimal comma, while its answer comes
        // back as a number. The offer dates from the opening of the dialog, so it shows the full
        // 1160 and not the 1000 left once the note of 160 is stored.
        QCOMPARE(m_ui->opened.last().properties.value("amount").toString(), QStringLiteral("1160,00"));
        QCOMPARE(editor->creditNoteList().size(), 1);
        QCOMPARE(editor->creditNoteList().first().number, QStringLiteral("AV-2026-0001"));
        QCOMPARE(editor->account().remaining(), 1000.0);
        QCOMPARE(m_ui->toasts.last(), QStringLiteral("Avoir AV-2026-0001 enregistré."));

        // The form is tested alone here, without editor or store. 12,5 is within the creditable
        // 20, so the missing reason is the one thing that makes the first accept() fail; once a
        // reason is given, the typed text comes out as the number 12.5.
        CreditNoteForm form;
        form.setProperty("creditable", 20.0);
        form.setProperty("amount", QStringLiteral("12,5"));
        QVERIFY(!form.accept());
        QCOMPARE(form.reasonError(), QStringLiteral("Motif obligatoire"));
        form.setProperty("reason", QStringLiteral("Erreur de quantité"));
        QVERIFY(form.accept());
        QCOMPARE(form.note().value("amount").toDouble(), 12.5);
    }

    // A credit note refused by the store is offered again as typed; on a
    // paid invoice the dialog is told what was paid, and the refund is made.
    void aRefusedCreditNoteIsKept()
    {
        auto editor = editorOnIssued();
        // 5000 is more than the 1160 the invoice still bills, so the note is refused and the list
        // stays empty. The amount and reason must nevertheless survive until the next opening of
        // the dialog.
        m_ui->openAnswers["CreditNoteDialog"].enqueue(
            QVariantMap {{"amount", 5000.0}, {"reason", QStringLiteral("Erreur de prix")}});
        test::await(editor->addCreditNote());
        QCOMPARE(m_ui->toasts.last(),
                 QStringLiteral("L'avoir dépasse ce que la facture facture encore (1 160,00 USD)."));
        QVERIFY(editor->creditNoteList().isEmpty());

        // Paying in full between the two attempts turns the next credit note into a refund, which
        // is why the second answer also carries a method.
        pay(*editor, 1160);
        m_ui->openAnswers["CreditNoteDialog"].enqueue(QVariantMap {
            {"amount", 160.0}, {"reason", QStringLiteral("Erreur de prix")}, {"method", "transfer"}});
        test::await(editor->addCreditNote());
        const QVariantMap offered = m_ui->opened.last().properties;
        QCOMPARE(offered.value("amount").toString(), QStringLiteral("5000,00"));
        QCOMPARE(offered.value("reason").toString(), QStringLiteral("Erreur de prix"));
        QCOMPARE(offered.value("paid").toDouble(), 1160.0);
        // The refused 5000 has not been deducted: the whole 1160 can still be credited.
        QCOMPARE(offered.value("creditable").toDouble(), 1160.0);
        // The note lowers the bill to 1000 against 1160 paid, so 160 goes back as a negative
        // payment by the chosen method. Net payments are then 1000 and nothing remains due. More
        // can still be credited, but there is nothing left to pay.
        QCOMPARE(editor->paymentList().last().amount, -160.0);
        QCOMPARE(editor->paymentList().last().method, PaymentMethod::transfer);
        QCOMPARE(editor->account().remaining(), 0.0);
        QVERIFY(editor->canCredit());
        QVERIFY(!editor->canPay());
    }

    // Amounts are offered with the decimals of their currency, whichever
    // of the payment and the currency the dialog sets first.
    void amountsOfferedWithTheCurrencysDecimals_data()
    {
        // Dollars show two decimals and francs none, both without a thousands separator. Zero
        // gives an empty field instead of "0,00".
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("text");
        QTest::newRow("dollars") << 1234.5 << "USD" << "1234,50";
        QTest::newRow("francs") << 2500960.0 << "CDF" << "2500960";
        QTest::newRow("nothing") << 0.0 << "USD" << "";
    }

    void amountsOfferedWithTheCurrencysDecimals()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, text);
        QCOMPARE(amountFieldText(amount, currency), text);
        Payment payment;
        payment.amount = amount;
        // In the second pass the payment arrives before its currency, so setCurrency() has to
        // rewrite the amount already in the field. In the first pass the currency is set twice,
        // and the repeat must leave the text as it was.
        for (bool currencyFirst : {true, false}) {
            PaymentForm form;
            if (currencyFirst)
                form.setCurrency(currency);
            form.setPayment(QVariant::fromValue(payment));
            form.setCurrency(currency);
            QCOMPARE(form.property("amount").toString(), text);
        }
    }

    // A deposit shows its one line, fixed, and its net, tax and total
    // instead of the quote's totals; a balance draft the deposits it will
    // deduct and what it leaves to pay.
    void figuresOfADepositAndABalance()
    {
        const Quote quote = storedQuoteOfAThousand();
        // The 500 includes tax. At 16 % the net is 500 / 1.16 = 431,03 and the tax is the other
        // 68,97.
        Invoice deposit = InvoiceDb::depositFrom(quote, AmountMode::amount, 500);
        InvoiceDb::instance().saveDraft(deposit);
        InvoiceEditController editor;
        editor.setUi(m_ui.get());
        editor.load(deposit.id);
        QVERIFY(editor.isDeposit());
        QVERIFY(editor.body()->isReadOnly());
        // Captures the editor by reference, so the same lambda reads the deposit's figures now and
        // the balance's after the second load().
        const auto texts = [&editor] {
            QStringList shown;
            for (const QVariant &figure : editor.figures())
                shown << figure.toMap().value("label").toString() + " "
                        + figure.toMap().value("value").toString();
            return shown;
        };
        QCOMPARE(texts(), QStringList({"Total HT 431,03 USD", "TVA (16 %) 68,97 USD",
                                       "Total de l'acompte TTC 500,00 USD"}));

        // Issued directly in the store, before the balance is drafted, so that the balance has an
        // issued deposit to deduct.
        InvoiceDb::instance().issue(*deposit.id, 30);
        Invoice balance = InvoiceDb::draftFrom(quote, InvoiceKind::balance);
        InvoiceDb::instance().saveDraft(balance);
        // Reuses the editor on purpose: loading the balance must lift the read-only state the
        // deposit left and replace its figures.
        editor.load(balance.id);
        QVERIFY(!editor.body()->isReadOnly());
        // 1160 - 500 leaves 660. Net and tax are what the deposit did not cover: 1000 - 431,03 =
        // 568,97 and 160 - 68,97 = 91,03, which add up to 660 again.
        QCOMPARE(texts(), QStringList({"Acomptes déduits -500,00 USD",
                                       "Montant de la facture 660,00 USD", "dont HT 568,97 USD",
                                       "dont TVA (16 %) 91,03 USD"}));
    }

    // The invoice's document, a payment's receipt and a credit note's
    // document, each shown in the preview page.
    void documents()
    {
        auto editor = editorOnIssued();
        // One payment and one credit note give the receipt and the credit note an entry at index
        // 0. 500 and 60 stay below the 1160 due, so no refund adds a second payment.
        pay(*editor, 500);
        m_ui->openAnswers["CreditNoteDialog"].enqueue(
            QVariantMap {{"amount", 60.0}, {"reason", QStringLiteral("Remise accordée")}});
        test::await(editor->addCreditNote());

        test::await(editor->showInvoice(false));
        test::await(editor->showReceipt(0));
        test::await(editor->showCreditNote(0));

        // Previews are kept in the order they were shown, so the indexes below follow the three
        // calls above.
        QCOMPARE(m_ui->previews.size(), 3);
        QCOMPARE(m_ui->previews[0].title, QStringLiteral("Facture"));
        QVERIFY(m_ui->previews[0].fileName.startsWith(QStringLiteral("Facture_FAC-2026-0001_")));
        QCOMPARE(m_ui->previews[1].title, QStringLiteral("Reçu"));
        QCOMPARE(m_ui->previews[2].title, QStringLiteral("Avoir"));
        QVERIFY(m_ui->previews[2].fileName.startsWith(QStringLiteral("Avoir_AV-2026-0001_")));
        // PDF files begin with this signature. It proves that a document was produced, and says
        // nothing of its content.
        for (const FakeUi::Document &document : std::as_const(m_ui->previews))
            QVERIFY(document.bytes.startsWith("%PDF"));
    }

    // A draft is deleted after a question; an issued invoice offers no delete.
    void deleteDraft()
    {
        auto editor = editorOnDraft();
        // Taken before the deletion, as the id is needed afterwards to check that the store no
        // longer finds the invoice.
        const qint64 id = *editor->invoice().id;
        QSignalSpy closed(editor.get(), &InvoiceEditController::closeRequested);
        m_ui->confirmAnswers.enqueue(true);
        test::await(editor->deleteDraft());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!InvoiceDb::instance().invoice(id));
    }

    // The payment dialog's amount is read as every number is.
    void paymentForm_data()
    {
        // The readable row mixes a thousands space and a decimal comma. The unreadable row takes
        // its expected message from numberError(), so the form must use that shared wording, while
        // an empty field is reported as an amount that is not above 0.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("readable") << QStringLiteral("1 160,50") << QString();
        QTest::newRow("unreadable") << QStringLiteral("12,3,4") << numberError("12,3,4");
        QTest::newRow("nothing") << QString() << QStringLiteral("Montant supérieur à 0");
    }
    void paymentForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        PaymentForm form;
        form.setPayment(QVariant::fromValue(Payment {}));
        // Set after setPayment(), which fills the same field and would otherwise replace the typed
        // text.
        form.setProperty("amount", typed);
        QCOMPARE(form.amountError(), error);
        // accept() has to agree with the message shown: it succeeds exactly when there is no
        // error.
        QCOMPARE(form.accept(), error.isEmpty());
    }

    // "Facturer…" offers what the quote's billing allows.
    void kindsOffered_data()
    {
        // Each row changes a few counters of the billing summary. The lists are compared in order,
        // and that order matters, since invoiceFromQuote() picks a kind by its position in the
        // sheet.
        QTest::addColumn<QuoteBilling>("billing");
        QTest::addColumn<QList<InvoiceKind>>("kinds");
        QTest::newRow("nothing invoiced")
            << QuoteBilling {} << QList<InvoiceKind> {InvoiceKind::deposit, InvoiceKind::whole};
        QuoteBilling draftDeposit;
        // A draft alone is enough to withdraw the whole invoice, but with nothing issued there is
        // no balance to offer yet.
        draftDeposit.drafts = 1;
        QTest::newRow("a draft deposit") << draftDeposit << QList<InvoiceKind> {InvoiceKind::deposit};
        QuoteBilling deposits;
        // One issued deposit of 300 (258,62 net and 41,38 tax) on a quote of 1276 leaves 976 to
        // invoice, so a balance takes the place of the whole invoice.
        deposits.quoteCurrency = deposits.currency = QStringLiteral("USD");
        deposits.quoteTotal = 1276;
        deposits.drafts = 1;
        deposits.issued = 1;
        deposits.invoiced = 300;
        deposits.deposits = {QString(), {}, 258.62, 41.38};
        QTest::newRow("deposits issued")
            << deposits << QList<InvoiceKind> {InvoiceKind::deposit, InvoiceKind::balance};
        // Copied from the row above, so the 300 already invoiced stays. The existing balance rules
        // out a second one, but a deposit is still possible while the total is not reached.
        QuoteBilling balanced = deposits;
        balanced.wholeOrBalance = 1;
        QTest::newRow("balance invoiced") << balanced << QList<InvoiceKind> {InvoiceKind::deposit};
        QuoteBilling billed = balanced;
        // Invoiced now equals the quote's total, so no kind is left to offer.
        billed.invoiced = 1276;
        QTest::newRow("billed in full") << billed << QList<InvoiceKind> {};
        // An invoice was issued, but the invoiced amount keeps its default because the credit took
        // it all back. The quote is then offered the same kinds as one never invoiced.
        QuoteBilling cancelled;
        cancelled.quoteCurrency = QStringLiteral("USD");
        cancelled.quoteTotal = 1276;
        cancelled.issued = 1;
        QTest::newRow("the whole quote credited in full")
            << cancelled << QList<InvoiceKind> {InvoiceKind::deposit, InvoiceKind::whole};
    }
    void kindsOffered()
    {
        QFETCH(QuoteBilling, billing);
        QFETCH(QList<InvoiceKind>, kinds);
        QCOMPARE(invoiceKindsOffered(billing), kinds);
    }

    // From the quote editor: a deposit of 30 % stored as a draft and opened;
    // then the balance is offered once the deposit is issued.
    void invoiceFromQuote()
    {
        Quote quote = storedQuoteOfAThousand();
        QuoteEditController quoteEditor;
        quoteEditor.setUi(m_ui.get());
        quoteEditor.load(quote.id);
        // Leaves the quote with an unsaved change. The editor must be clean after invoicing and
        // the deposit must carry this subject, which shows that the save comes before the draft is
        // built.
        quoteEditor.setSubject(QStringLiteral("Villa Ngaliema")); // saved first

        // Position 0 in the sheet is the deposit and position 1 the whole invoice. The dialog's
        // answer then asks for 30 %, that is 348 of 1160.
        m_ui->chooseAnswers.enqueue(0);
        m_ui->openAnswers["DepositDialog"].enqueue(
            QVariantMap {{"mode", QStringLiteral("percent")}, {"value", 30.0}});
        test::await(quoteEditor.invoice());
        QVERIFY(!quoteEditor.isDirty());
        QCOMPARE(m_ui->sheets.last().size(), 2);
        QCOMPARE(m_ui->sheets.last().at(1).label, QStringLiteral("Facture"));
        QCOMPARE(m_ui->opened.last().component, QStringLiteral("InvoiceEditScreen"));
        // The fake only records the screen to open, so the new draft is found through the id
        // passed to it.
        const qint64 id = m_ui->opened.last().properties.value("invoiceId").toLongLong();
        const Invoice deposit = *InvoiceDb::instance().invoice(id);
        QCOMPARE(deposit.kind, InvoiceKind::deposit);
        QCOMPARE(deposit.body.subject, QStringLiteral("Villa Ngaliema"));
        QCOMPARE(deposit.amount(), 348.0);

        InvoiceDb::instance().issue(id, 30);
        // No choice this time: the sheet is dismissed, but its entries are recorded and can be
        // compared. With the deposit issued, the second entry has changed from the whole invoice
        // to the balance.
        m_ui->chooseAnswers.enqueue(std::nullopt);
        test::await(quoteEditor.invoice());
        QCOMPARE(m_ui->sheets.last().size(), 2);
        QCOMPARE(m_ui->sheets.last().at(1).label, QStringLiteral("Facture de solde"));
    }

    // The payment terms on the settings page are read as the validity is.
    void settingsField()
    {
        SettingsController settings;
        settings.setUi(m_ui.get());
        // The fresh store has no such setting, so this is the default of 30 days.
        QCOMPARE(paymentDays(), 30);
        // A decimal comma is fine in an amount but not in a count of days: saving is refused as a
        // whole until the field is edited again.
        settings.edit(QStringLiteral("payment_days"), QStringLiteral("4,5"));
        QVERIFY(!settings.saveAll());
        settings.edit(QStringLiteral("payment_days"), QStringLiteral("45"));
        QVERIFY(settings.saveAll());
        QCOMPARE(paymentDays(), 45);
    }
};

// The generated moc code is included after the class because Q_OBJECT is used in a .cpp file and
// that code needs the full definition.
VELMOR_TEST_MAIN(TestInvoiceEditor)
#include "test_invoice_editor.moc"
