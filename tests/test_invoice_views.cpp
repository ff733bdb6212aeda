#include "app_window.h"
#include "clock.h"
#include "db.h"
#include "format.h"
#include "invoice_db.h"
#include "invoice_pdf.h"
#include "invoice_scenario.h"
#include "issued_documents.h"
#include "qml_ui.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "startup.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// A draft of the whole of a quote of 1 000,00 $ and 16 % tax: 1 160,00 $ in all.
Invoice storedDraft(const QString &quoteNumber = QStringLiteral("DEV-2026-0007"))
{
    Quote quote = storedQuote(
        quoteNumber,
        {line(QStringLiteral("Câble"), 4, 125), line(QStringLiteral("Disjoncteur"), 10, 50)},
        QStringLiteral("Établissements Kasongo"), QStringLiteral("Tableau électrique"));
    quote.taxPercent = 16;
    AppDb::instance().saveQuote(quote);
    Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
    InvoiceDb::instance().saveDraft(draft);
    return draft;
}

// The same invoice, issued.
qint64 storedIssued(const QString &quoteNumber = QStringLiteral("DEV-2026-0007"))
{
    const qint64 id = *storedDraft(quoteNumber).id;
    ensureLegalMentions();
    InvoiceDb::instance().issue(id, 30);
    return id;
}

} // namespace

// The invoice editor as the person sees it: a draft issued from its menu or
// the keyboard, payments recorded through their dialog.
class TestInvoiceViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppWindow> m_app;

    void start(const QSize &size = {1000, 800})
    {
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->showAndWaitForFrame());
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    }

    // The editor of invoice `id` opened as the invoice list opens it, its
    // entrance over.
    void openEditor(qint64 id)
    {
        m_app->ui()->open("InvoiceEditScreen", {{"invoiceId", id}});
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find("sheet"), 5000);
        QTRY_VERIFY(m_app->find("sheet")->property("visible").toBool());
        auto *stack = m_app->root()->property("stack").value<QQuickItem *>();
        QTRY_VERIFY(!stack->property("busy").toBool());
    }

    // The question on screen, or null.
    QObject *question() const
    {
        for (QObject *popup : m_app->openPopups()) {
            if (popup->property("message").isValid())
                return popup;
        }
        return nullptr;
    }

    // The dialog on screen titled `title`, or null.
    QObject *dialog(const QString &title) const
    {
        for (QObject *popup : m_app->openPopups("QQuickDialog")) {
            if (popup->property("title").toString() == title)
                return popup;
        }
        return nullptr;
    }

    QString shownText(const QString &name) const
    {
        QObject *object = m_app->find(name);
        return object ? object->property("value").toString() : QString();
    }

    QString toastText() const { return m_app->find("toast")->property("text").toString(); }

    // The payment dialog opened with Ctrl+P; what its amount field offers.
    QString openPaymentDialog()
    {
        m_app->press(Qt::Key_P, Qt::ControlModifier);
        QObject *shown = nullptr;
        [&] { QTRY_VERIFY((shown = dialog("Enregistrer un paiement"))); }();
        if (!shown)
            return QStringLiteral("(no dialog)");
        return findDescendant(shown, "amount")->property("text").toString();
    }

    // `amount` typed over what the amount field offers (kept when empty),
    // and Enter.
    void typePayment(const QString &amount = {})
    {
        QTRY_VERIFY(m_app->window().activeFocusItem()
                    && m_app->window().activeFocusItem()->inherits("QQuickTextInput"));
        if (!amount.isEmpty()) {
            m_app->press(Qt::Key_A, Qt::ControlModifier);
            m_app->type(amount);
        }
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(!dialog("Enregistrer un paiement"));
    }

    // Whether a shown item under the root reads `text`.
    bool textShown(const QString &text) const
    {
        for (QObject *object : descendants(m_app->root())) {
            if (object->property("text").toString() == text && object->property("visible").toBool())
                return true;
        }
        return false;
    }

private slots:
    void cleanup()
    {
        m_app.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // A deposit shows its one line, fixed, and its net, tax and total in
    // place of the quote's totals; a balance the deposits it deducts.
    void aDepositAndABalanceShowWhatTheyBill()
    {
        start();
        ensureLegalMentions();
        const BilledQuote billed = billedQuote();
        openEditor(*billed.deposit.id);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!m_app->find("totals")->property("visible").toBool());
        QVERIFY(!m_app->find("addLine")->property("visible").toBool());
        QStringList figures;
        for (QObject *label : shown(m_app->root(), "figureLabel"))
            figures << label->property("text").toString();
        QCOMPARE(figures, QStringList({"Total HT", "TVA (16 %)", "Total de l'acompte TTC"}));
        m_app->shootIfAsked(QStringLiteral("invoice-deposit"));

        m_app->ui()->open("InvoiceEditScreen", {{"invoiceId", *billed.balance.id}});
        QTRY_VERIFY(shown(m_app->root(), "figureLabel").size() == 4);
        m_app->shootIfAsked(QStringLiteral("invoice-balance"));
    }

    // "Émettre" (the menu or Ctrl+E) asks first; answered yes, the invoice
    // gets its number and the sheet turns read-only with its account under
    // the totals; answered no, it stays an editable draft.
    void issuingTurnsTheSheetReadOnly_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("answer");
        QTest::newRow("menu, yes") << true << true;
        QTest::newRow("Ctrl+E, yes") << false << true;
        QTest::newRow("Ctrl+E, no") << false << false;
    }

    void issuingTurnsTheSheetReadOnly()
    {
        QFETCH(bool, fromMenu);
        QFETCH(bool, answer);
        start();
        ensureLegalMentions();
        const qint64 id = *storedDraft().id;
        openEditor(id);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_app->find("saveButton")->property("visible").toBool());
        QCOMPARE(shown(m_app->root(), "designation").size(), 2);
        QVERIFY(!shown(m_app->root(), "designation").first()->property("readOnly").toBool());

        if (fromMenu) {
            QObject *menu = m_app->find("menu");
            QMetaObject::invokeMethod(menu, "open");
            QTRY_VERIFY(menu->property("opened").toBool());
            QMetaObject::invokeMethod(m_app->find("issueEntry"), "triggered");
        } else {
            m_app->press(Qt::Key_E, Qt::ControlModifier);
        }
        QTRY_VERIFY(question());
        QVERIFY(
            question()->property("message").toString().contains("ne pourra plus être modifiée"));
        QMetaObject::invokeMethod(findDescendant(question(), answer ? "okButton" : "cancelButton"),
                                  "clicked");
        QTRY_VERIFY(!question());

        if (!answer) {
            QTest::qWait(100);
            QVERIFY(m_app->find("saveButton")->property("visible").toBool());
            QVERIFY(!shown(m_app->root(), "designation").first()->property("readOnly").toBool());
            QVERIFY(InvoiceDb::instance().account(id)->invoice.isDraft());
            return;
        }
        QTRY_COMPARE(toastText(), "Facture FAC-2026-0001 émise.");
        QVERIFY(!m_app->find("saveButton")->property("visible").toBool());
        QVERIFY(shown(m_app->root(), "fromCatalog").isEmpty());
        QVERIFY(shown(m_app->root(), "deleteLine").isEmpty());
        for (QQuickItem *field : shown(m_app->root(), "designation"))
            QVERIFY(field->property("readOnly").toBool());
        QVERIFY(m_app->find("account")->property("visible").toBool());
        QCOMPARE(shownText("dueDate"), "04/04/2026");
        QCOMPARE(shownText("status"), "Émise");
        QVERIFY(textShown("N° FAC-2026-0001"));
    }

    // Ctrl+P offers what remains: a part paid leaves the invoice
    // "Partiellement payée", the rest offered next makes it "Payée", and
    // there is nothing more to pay.
    void paymentsUpToPaid()
    {
        start();
        openEditor(storedIssued());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(openPaymentDialog(), "1160,00");
        typePayment("500");
        QTRY_COMPARE(shownText("status"), "Partiellement payée");
        QCOMPARE(m_app->find("remaining")->property("text").toString(), money(660, "USD"));
        QCOMPARE(shown(m_app->root(), "payment").size(), 1);

        QCOMPARE(openPaymentDialog(), "660,00");
        typePayment();
        QTRY_COMPARE(shownText("status"), "Payée");
        QCOMPARE(m_app->find("remaining")->property("text").toString(), money(0, "USD"));
        QCOMPARE(shown(m_app->root(), "payment").size(), 2);

        m_app->press(Qt::Key_P, Qt::ControlModifier);
        QTest::qWait(200);
        QVERIFY(!dialog("Enregistrer un paiement"));
    }

    // A payment above what remains is refused with the reason; nothing is
    // recorded, and the dialog opened again offers what was typed.
    void anOverpaymentIsRefused()
    {
        start();
        const qint64 id = storedIssued();
        openEditor(id);
        if (QTest::currentTestFailed())
            return;
        openPaymentDialog();
        typePayment("2000");
        QTRY_VERIFY(toastText().startsWith("Ce paiement dépasse le reste à payer"));
        QVERIFY(InvoiceDb::instance().payments(id).isEmpty());
        QCOMPARE(shownText("status"), "Émise");
        QCOMPARE(openPaymentDialog(), "2000,00");
    }

    // Pictures of the editor for a person to look at, written to the folder
    // named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        start({1280, 900});
        Settings::instance().set("company_name", "Électro Kivu SARL");
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400); // transitions
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        const auto sheetAtEnd
            = [&] { QMetaObject::invokeMethod(m_app->find("sheet"), "positionViewAtEnd"); };
        const qint64 draft = *storedDraft().id;
        const qint64 issued = storedIssued("DEV-2026-0008");
        for (const double amount : {500.0, 200.0}) {
            Payment payment;
            payment.invoiceId = issued;
            payment.date = QDate(2026, 3, amount > 300 ? 6 : 12);
            payment.amount = amount;
            payment.method = amount > 300 ? PaymentMethod::transfer : PaymentMethod::cash;
            payment.reference = amount > 300 ? "VIR-88213" : "";
            InvoiceDb::instance().addPayment(payment);
        }

        openEditor(draft);
        if (QTest::currentTestFailed())
            return;
        shoot("invoice-draft");
        sheetAtEnd();
        shoot("invoice-draft-totals");
        // Under a window system the window may not hold the keyboard: the
        // editor is told directly.
        const auto tellEditor = [&](const char *gesture) {
            for (QObject *object : descendants(m_app->root())) {
                if (object->inherits("velmor::InvoiceEditController"))
                    QMetaObject::invokeMethod(object, gesture);
            }
        };
        tellEditor("leave");
        QTRY_VERIFY(!m_app->find("sheet"));

        openEditor(issued);
        if (QTest::currentTestFailed())
            return;
        shoot("invoice-issued");
        sheetAtEnd();
        shoot("invoice-issued-account");
        QMetaObject::invokeMethod(m_app->find("accountMenu"), "open");
        shoot("invoice-issued-menu");
        for (QObject *popup : m_app->openPopups())
            QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        tellEditor("payClicked");
        QTRY_VERIFY(dialog("Enregistrer un paiement"));
        shoot("invoice-payment-dialog");
    }

    // The whole billing of a quote as a person sees it: a deposit and the
    // balance issued, three payments, the client owing nothing; the pages and
    // the documents they would send, written to VELMOR_SCREENSHOTS.
    void aQuoteBilledAndPaidInFull()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        start({1280, 900});
        Settings::instance().set("company_name", "Électro Kivu SARL");
        const BilledQuote billed = billedQuote();
        storedPayment(*billed.deposit.id, 382.80, QDate(2026, 3, 5));
        storedPayment(*billed.balance.id, 500, QDate(2026, 3, 20), PaymentMethod::mobileMoney,
                      "MP-55120");
        const Payment last
            = storedPayment(*billed.balance.id, 393.20, QDate(2026, 4, 2), PaymentMethod::cash);
        QCOMPARE(InvoiceDb::instance().account(*billed.balance.id)->remaining(), 0.0);
        QCOMPARE(InvoiceDb::instance().account(*billed.deposit.id)->remaining(), 0.0);
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400); // transitions
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 1));
        QTRY_VERIFY(m_app->find("invoiceList"));
        shoot("billed-invoices");
        openEditor(*billed.balance.id);
        if (QTest::currentTestFailed())
            return;
        QMetaObject::invokeMethod(m_app->find("sheet"), "positionViewAtEnd");
        shoot("billed-balance-account");
        const auto save = [&](const QString &name, const QByteArray &pdf) {
            QFile file(folder + "/" + name + ".pdf");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pdf);
        };
        save("billed-balance", invoicePdf(invoiceDocument(*billed.balance.id)));
        save("billed-deposit", invoicePdf(invoiceDocument(*billed.deposit.id)));
        save("billed-receipt",
             receiptPdf(*InvoiceDb::instance().account(*billed.balance.id), last));
    }
};

VELMOR_TEST_MAIN(TestInvoiceViews)
#include "test_invoice_views.moc"
