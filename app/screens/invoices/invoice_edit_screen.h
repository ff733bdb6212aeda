#pragma once

#include "document_actions.h"
#include "main.h"
#include "models_invoice.h"
#include "quote_body_editor.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

namespace velmor {

// The payment terms in days: the setting "payment_days", 30 when it is empty
// or cannot be read.
VELMOR_APP_EXPORT int paymentDays();

// The editor of one invoice. A draft is edited as a quote is, with the
// quote editor's sheet (QuoteBodyEditor), stored, issued or deleted; an
// issued invoice is shown read-only with its dates, its status, what was
// paid and what remains, and takes payments and credit notes. Leaving stores
// a draft's unsaved changes quietly first, as the quote editor does.
class VELMOR_APP_EXPORT InvoiceEditController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY dirtyChanged)
    Q_PROPERTY(velmor::QuoteBodyEditor *body READ body CONSTANT)

    // The letterhead and the title: all change together.
    Q_PROPERTY(QString companyName READ companyName NOTIFY invoiceChanged)
    Q_PROPERTY(QString logo READ logo NOTIFY invoiceChanged)
    Q_PROPERTY(QString title READ title NOTIFY invoiceChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY invoiceChanged)
    Q_PROPERTY(QString number READ number NOTIFY invoiceChanged)
    Q_PROPERTY(QString date READ date NOTIFY invoiceChanged)
    Q_PROPERTY(bool draft READ isDraft NOTIFY invoiceChanged)
    // The quote it comes from ("Devis DEV-2026-0003"), empty for none.
    Q_PROPERTY(QString origin READ origin NOTIFY invoiceChanged)

    // The account of an issued invoice.
    Q_PROPERTY(QString dueDate READ dueDate NOTIFY invoiceChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY invoiceChanged)
    Q_PROPERTY(QString amount READ amount NOTIFY invoiceChanged)
    Q_PROPERTY(QString credited READ credited NOTIFY invoiceChanged)
    Q_PROPERTY(QString paid READ paid NOTIFY invoiceChanged)
    Q_PROPERTY(QString remaining READ remaining NOTIFY invoiceChanged)
    Q_PROPERTY(bool canPay READ canPay NOTIFY invoiceChanged)
    Q_PROPERTY(bool canCredit READ canCredit NOTIFY invoiceChanged)
    Q_PROPERTY(bool deposit READ isDeposit NOTIFY invoiceChanged)
    // What the invoice bills beyond its lines' totals, one map per line
    // (label, value, strong): a deposit its net, tax and total; a balance
    // the deposits it deducts and what it leaves to pay. Empty otherwise.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY invoiceChanged)
    // One map per payment, oldest first: number, date, amount, method,
    // reference, refund (a refund has no receipt).
    Q_PROPERTY(QVariantList payments READ paymentRows NOTIFY invoiceChanged)
    // One map per credit note: number, date, amount, reason.
    Q_PROPERTY(QVariantList creditNotes READ creditNoteRows NOTIFY invoiceChanged)

public:
    explicit InvoiceEditController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    bool isLoaded() const { return m_loaded; }
    bool isDirty() const { return m_dirty; }
    QuoteBodyEditor *body() { return &m_body; }
    const Invoice &invoice() const { return m_account.invoice; }
    const InvoiceAccount &account() const { return m_account; }
    const QList<Payment> &paymentList() const { return m_payments; }
    const QList<CreditNote> &creditNoteList() const { return m_creditNotes; }

    QString companyName() const;
    QString logo() const { return m_logo; }
    QString title() const;
    QString heading() const;
    QString number() const;
    QString date() const;
    bool isDraft() const { return invoice().isDraft(); }
    QString origin() const;
    QString dueDate() const;
    QString statusLabel() const;
    QString amount() const;
    QString credited() const;
    QString paid() const;
    QString remaining() const;
    bool canPay() const;
    // Issued, and still billing something a credit note could take back.
    bool canCredit() const;
    bool isDeposit() const { return invoice().kind == InvoiceKind::deposit; }
    QVariantList figures() const;
    QVariantList paymentRows() const;
    QVariantList creditNoteRows() const;

    // Opens the stored invoice `id`, or starts a blank draft.
    void load(std::optional<qint64> id);
    // Stores the draft; false when it cannot be (said unless quiet).
    bool save(bool quiet = false);
    // Leaves the editor, storing a draft's unsaved changes first; stays open
    // when that fails.
    Q_INVOKABLE void leave();

    // Asks, then issues the draft with the payment terms: it gets its number
    // and cannot be changed any more.
    QCoro::Task<> issue();
    // Asks, then deletes the draft and closes.
    QCoro::Task<> deleteDraft();
    // The payment dialog, what remains offered; the store's refusal is said,
    // and the payment refused is offered again the next time.
    QCoro::Task<> addPayment();
    // Asks, then deletes payment `row` (of `payments`).
    QCoro::Task<> deletePayment(int row);
    // The credit note dialog, what remains offered (what the invoice still
    // bills once it is paid); the store's refusal is said, and what was typed
    // is offered again the next time.
    QCoro::Task<> addCreditNote();

    // Gestures of the view.
    Q_INVOKABLE void start(const QVariant &invoiceId);
    Q_INVOKABLE void saveClicked() { save(); }
    Q_INVOKABLE void issueClicked() { issue(); }
    Q_INVOKABLE void deleteClicked() { deleteDraft(); }
    Q_INVOKABLE void payClicked() { addPayment(); }
    Q_INVOKABLE void paymentHeld(int row) { deletePayment(row); }
    Q_INVOKABLE void creditNoteClicked() { addCreditNote(); }
    // The invoice's document, a payment's receipt, a credit note's document.
    Q_INVOKABLE void previewClicked() { showInvoice(false); }
    Q_INVOKABLE void shareClicked() { showInvoice(true); }
    Q_INVOKABLE void receiptClicked(int row) { showReceipt(row); }
    Q_INVOKABLE void creditNoteDocumentClicked(int row) { showCreditNote(row); }
    QCoro::Task<> showInvoice(bool send);
    QCoro::Task<> showReceipt(int row);
    QCoro::Task<> showCreditNote(int row);
    // Where shared documents are kept: the user's folders unless a test hands
    // in others.
    void setStandardDirs(const StandardDirs *dirs) { m_documents.setStandardDirs(dirs); }

signals:
    void uiChanged();
    void loadedChanged();
    void dirtyChanged();
    void invoiceChanged();
    // A line was added: its designation takes the focus.
    void lineAdded(int row);
    // The editor is done; the view closes the page.
    void closeRequested();

private:
    // Reads the invoice, its payments and credit notes again; false when it is gone.
    bool reload(qint64 id);
    // Stores the draft; what to tell the person when it cannot be.
    std::optional<QString> store();
    void setDirty(bool dirty);
    QString moneyText(double value) const;
    // What the invoice bills less its credit notes.
    double creditable() const;

    QPointer<Ui> m_ui;
    bool m_loaded = false;
    bool m_dirty = false;
    QString m_logo;
    InvoiceAccount m_account;
    qint64 m_revision = 0; // the stored draft's, when it was read
    QList<Payment> m_payments;
    QList<CreditNote> m_creditNotes;
    // The payment and the credit note typed and refused last, offered again
    // as they were typed.
    std::optional<Payment> m_refusedPayment;
    std::optional<QVariantMap> m_refusedCreditNote;
    QuoteBodyEditor m_body;
    DocumentActions m_documents;
};

} // namespace velmor
