/*
 * Runs the page of one invoice, from blank draft to issued account. The whole page reads from
 * m_account: the body editor works on the draft inside it, and after a change to the stored
 * account reload() reads it again and one invoiceChanged refreshes the view. Draft changes pass
 * through save() and store(), which guard against overwriting someone else's version by means of
 * m_revision. Issuing, payments and credit notes are coroutines that await a dialog, check that
 * the controller still exists, write to InvoiceDb and reload. setUi() must come before any gesture
 * that saves or asks.
 */
#include "invoice_edit_screen.h"

#include "clock.h"
#include "db.h"
#include "format.h"
#include "invoice_db.h"
#include "invoice_forms.h"
#include "invoice_pdf.h"
#include "pdf_service.h"
#include "settings.h"
#include "stale_record.h"
#include "stored_image.h"

namespace velmor {

int paymentDays()
{
    const QString text = Settings::instance().get(QStringLiteral("payment_days"));
    // Blank text is answered before parsing, so 30 does not depend on what parseCount makes of it;
    // text it cannot read, such as "abc", gives 30 too.
    return text.trimmed().isEmpty() ? 30 : parseCount(text).value_or(30);
}

// m_body edits the body held in m_account, so m_account must stay declared before it and is
// assigned in place, never swapped for another object. The prepare step returns true at once for
// an issued invoice, whose documents need no saving.
InvoiceEditController::InvoiceEditController(QObject *parent)
    : QObject(parent)
    , m_body(m_account.invoice.body, {}, this)
    // A draft is stored before its document is made of it.
    , m_documents(
          {.offered = {}, .prepare = [this] { return save(true); }, .make = {}, .shared = {}}, this)
{
    connect(&m_body, &QuoteBodyEditor::edited, this, [this] { setDirty(true); });
    connect(&m_body, &QuoteBodyEditor::lineAdded, this, &InvoiceEditController::lineAdded);
}

void InvoiceEditController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    // The body editor and the document actions hold their own Ui, so a new one has to reach them
    // too.
    m_body.setUi(ui);
    m_documents.setUi(ui);
    emit uiChanged();
}

QString InvoiceEditController::companyName() const
{
    const QString name = Settings::instance().get(QStringLiteral("company_name"));
    return name.isEmpty() ? QStringLiteral("Mon entreprise") : name;
}

QString InvoiceEditController::title() const
{
    return label(invoice().kind) + QLatin1Char(' ')
        + (isDraft() ? QStringLiteral("(brouillon)") : invoice().body.number);
}

QString InvoiceEditController::heading() const
{
    return label(invoice().kind).toUpper();
}

QString InvoiceEditController::number() const
{
    return isDraft() ? QStringLiteral("Brouillon") : invoice().body.number;
}

QString InvoiceEditController::date() const
{
    return isDraft() ? QString() : fmtDate(invoice().body.date);
}

QString InvoiceEditController::origin() const
{
    return invoice().quoteNumber.isEmpty() ? QString()
                                           : QStringLiteral("Devis ") + invoice().quoteNumber;
}

QString InvoiceEditController::dueDate() const
{
    return isDraft() ? QString() : fmtDate(invoice().dueDate);
}

QString InvoiceEditController::statusLabel() const
{
    // Worked out from today's date at each reading, so the same stored invoice can change status
    // from one day to the next.
    return label(m_account.status(Clock::now().date()));
}

QString InvoiceEditController::moneyText(double value) const
{
    return money(value, invoice().body.currency);
}

QString InvoiceEditController::amount() const
{
    return moneyText(m_account.amount);
}

QString InvoiceEditController::credited() const
{
    return moneyText(m_account.credited);
}

QString InvoiceEditController::paid() const
{
    return moneyText(m_account.paid);
}

QString InvoiceEditController::remaining() const
{
    return moneyText(m_account.remaining());
}

bool InvoiceEditController::canPay() const
{
    return !isDraft() && m_account.remaining() > 0;
}

double InvoiceEditController::creditable() const
{
    // Rounding to the currency's decimals removes what floating point leaves behind. Credits of
    // 0.70 and 0.10 added as doubles give 0.7999999999999999; against an amount of 0.80 the tiny
    // rest would keep canCredit() true, while rounded to two decimals it is 0.
    return rounded(invoice().body.decimals(), m_account.amount - m_account.credited);
}

bool InvoiceEditController::canCredit() const
{
    return !isDraft() && creditable() > 0;
}

QVariantList InvoiceEditController::figures() const
{
    const Invoice &shown = invoice();
    const auto figure = [this](const QString &label, double value, bool strong = false) {
        return QVariantMap {{QStringLiteral("label"), label},
                            {QStringLiteral("value"), moneyText(value)},
                            {QStringLiteral("strong"), strong}};
    };
    const QString tax = PdfService::taxText(shown.body.taxPercent);
    if (shown.kind == InvoiceKind::deposit)
        return {figure(QStringLiteral("Total HT"), shown.net()), figure(tax, shown.tax()),
                figure(QStringLiteral("Total de l'acompte TTC"), shown.amount(), true)};
    // A balance that deducts nothing has no more to show than its lines' totals. When 300 is
    // deducted, the first row shows it as -300.
    if (shown.kind != InvoiceKind::balance || !(shown.deducted > 0))
        return {};
    return {figure(QStringLiteral("Acomptes déduits"), -shown.deducted),
            figure(QStringLiteral("Montant de la facture"), shown.amount(), true),
            figure(QStringLiteral("dont HT"), shown.net()),
            figure(QStringLiteral("dont ") + tax, shown.tax())};
}

QVariantList InvoiceEditController::paymentRows() const
{
    QVariantList rows;
    // Rows keep the order of m_payments, because deletePayment() and showReceipt() use the view's
    // row as an index into it. Sorting or filtering here would make them act on another payment.
    for (const Payment &payment : m_payments)
        rows << QVariantMap {{QStringLiteral("number"), payment.number},
                             {QStringLiteral("date"), fmtDate(payment.date)},
                             {QStringLiteral("amount"), moneyText(payment.amount)},
                             {QStringLiteral("method"), payment.methodText()},
                             {QStringLiteral("reference"), payment.reference},
                             {QStringLiteral("refund"), payment.isRefund()}};
    return rows;
}

QVariantList InvoiceEditController::creditNoteRows() const
{
    QVariantList rows;
    for (const CreditNote &note : m_creditNotes)
        rows << QVariantMap {{QStringLiteral("number"), note.number},
                             {QStringLiteral("date"), fmtDate(note.date)},
                             {QStringLiteral("amount"), moneyText(note.amount)},
                             {QStringLiteral("reason"), note.reason}};
    return rows;
}

void InvoiceEditController::load(std::optional<qint64> id)
{
    m_logo = storedImageAddress(Settings::instance().get(QStringLiteral("logo_b64")));
    if (id) {
        if (!reload(*id)) {
            // Deleted since the list was drawn: there is nothing to show. The
            // page may still be in the making, so it is told once it is there.
            QMetaObject::invokeMethod(this, &InvoiceEditController::closeRequested,
                                      Qt::QueuedConnection);
            // m_loaded stays false, so the view is never told that an invoice is ready.
            return;
        }
    } else {
        m_account = {};
        m_account.invoice.body = quoteWithDefaults();
        // Set after the defaults, which replace the whole body and its date with it.
        m_account.invoice.body.date = Clock::now();
        m_body.reset();
        m_body.setReadOnly(false);
        emit invoiceChanged();
    }
    m_loaded = true;
    emit loadedChanged();
}

bool InvoiceEditController::reload(qint64 id)
{
    InvoiceDb &store = InvoiceDb::instance();
    try {
        // The revision first: a save made between the two reads is then
        // taken for one made after, and refused rather than overwritten.
        m_revision = AppDb::instance().revision(QStringLiteral("invoices"), id);
        std::optional<InvoiceAccount> account = store.account(id);
        if (!account)
            return false;
        m_account = std::move(*account);
        m_payments = store.payments(id);
        m_creditNotes = store.creditNotes(id);
    } catch (const DbError &error) {
        // The first load can run before the view has handed over its Ui.
        if (m_ui)
            m_ui->toast(refusalReason(error));
        return false;
    }
    // The editor is rebuilt only once the new body is in m_account, since that is what it shows.
    m_body.reset();
    // A deposit's one line is its share of the quote, made with it.
    m_body.setReadOnly(!isDraft() || isDeposit());
    // Comes after the body is rebuilt, so an edit signalled during that step does not leave a
    // freshly read invoice marked as changed.
    setDirty(false);
    emit invoiceChanged();
    return true;
}

std::optional<QString> InvoiceEditController::store()
{
    // Checked before readFields() copies the fields into the draft, so a number that cannot be
    // read stops the save with the draft untouched.
    if (std::optional<QString> refusal = m_body.unreadableNumber())
        return refusal;
    m_body.readFields();
    try {
        InvoiceDb::instance().saveDraft(m_account.invoice, &m_revision);
    } catch (const StaleRecord &stale) {
        // This handler must stay ahead of the general one, which would report the conflict as a
        // plain refusal and offer no choice.
        offerStaleChoice(
            *m_ui, *this, stale.sqliteText(),
            [this] {
                // Taking the stored version drops what was typed here; if the invoice has been
                // deleted meanwhile, the page closes instead.
                if (m_account.invoice.id && !reload(*m_account.invoice.id))
                    emit closeRequested();
            },
            [this] {
                // With no id and revision 0 the draft counts as new, so the save creates a second
                // invoice beside the stored one. It is not quiet, so the person hears the result.
                m_account.invoice.id.reset();
                m_revision = 0;
                save(false);
                emit invoiceChanged();
            });
        // The conflict still counts as a failed save, so leave() and issue() stop here whatever
        // the person chooses afterwards.
        return stale.sqliteText();
    } catch (const std::exception &refusal) { // DbError, InvoiceRefused
        return refusalReason(refusal);
    }
    setDirty(false);
    return std::nullopt;
}

bool InvoiceEditController::save(bool quiet)
{
    // An issued invoice has nothing to store; true lets callers such as the document actions carry
    // on.
    if (!isDraft())
        return true;
    const std::optional<QString> refusal = store();
    // Quiet silences only the success message: a refusal is told in both cases.
    if (!quiet)
        m_ui->toast(refusal.value_or(QStringLiteral("Facture enregistrée.")));
    else if (refusal)
        m_ui->toast(*refusal);
    return !refusal;
}

void InvoiceEditController::leave()
{
    // An unchanged draft is not saved at all, so opening a new invoice and leaving it stores
    // nothing.
    if (!m_dirty || save(true))
        emit closeRequested();
}

QCoro::Task<> InvoiceEditController::issue()
{
    // Saving before the question makes the stored draft match the screen, and gives a new one the
    // id that is read below.
    if (!isDraft() || !save(true))
        co_return;
    QPointer self(this);
    const QString question = QStringLiteral(
        "Émettre la facture ? Elle reçoit son numéro et ne pourra plus être modifiée : "
        "seul un avoir pourra la corriger.");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Émettre"));
    if (!self || !confirmed)
        co_return;
    const qint64 id = *invoice().id;
    try {
        // The payment terms are read at this moment, so a change of the setting counts for drafts
        // made before it.
        InvoiceDb::instance().issue(id, paymentDays());
    } catch (const std::exception &refusal) {
        m_ui->toast(refusalReason(refusal));
        co_return;
    }
    // The number is given by the store, so it can be announced only after the invoice has been
    // read again.
    if (reload(id))
        m_ui->toast(QStringLiteral("Facture ") + invoice().body.number + QStringLiteral(" émise."));
}

QCoro::Task<> InvoiceEditController::deleteDraft()
{
    if (!isDraft())
        co_return;
    QPointer self(this);
    const bool confirmed = co_await m_ui->confirm(
        QStringLiteral("Supprimer ce brouillon de facture ?"), QStringLiteral("Supprimer"));
    if (!self || !confirmed)
        co_return;
    // A draft that was never saved has no id and nothing to delete; the page just closes.
    if (invoice().id) {
        try {
            InvoiceDb::instance().deleteDraft(*invoice().id);
        } catch (const std::exception &refusal) {
            m_ui->toast(refusalReason(refusal));
            co_return;
        }
    }
    m_ui->toast(QStringLiteral("Brouillon supprimé."));
    // Cleared before closing, otherwise leave() could save the deleted draft again.
    setDirty(false);
    emit closeRequested();
}

QCoro::Task<> InvoiceEditController::addPayment()
{
    if (!canPay())
        co_return;
    Payment payment;
    // A refused payment comes back exactly as typed, even if the remaining amount has changed
    // since. It is forgotten only after a payment succeeds, so dismissing the dialog keeps it.
    if (m_refusedPayment) {
        payment = *m_refusedPayment;
    } else {
        payment.invoiceId = *invoice().id;
        payment.date = Clock::now().date();
        payment.amount = m_account.remaining();
    }
    const QVariantMap arguments {{QStringLiteral("payment"), QVariant::fromValue(payment)},
                                 {QStringLiteral("currency"), invoice().body.currency}};
    QPointer self(this);
    const QVariant typed = co_await m_ui->open(QStringLiteral("PaymentDialog"), arguments);
    // A dismissed dialog does not return a Payment. The type is tested because value<Payment>()
    // would turn anything else into a default payment and send it to the store.
    if (!self || typed.metaType() != QMetaType::fromType<Payment>())
        co_return;
    payment = typed.value<Payment>();
    try {
        InvoiceDb::instance().addPayment(payment);
    } catch (const std::exception &refusal) {
        m_refusedPayment = payment;
        m_ui->toast(refusalReason(refusal));
        co_return;
    }
    m_refusedPayment.reset();
    if (reload(payment.invoiceId))
        m_ui->toast(QStringLiteral("Paiement de ") + moneyText(payment.amount)
                    + QStringLiteral(" enregistré."));
}

QCoro::Task<> InvoiceEditController::deletePayment(int row)
{
    if (row < 0 || row >= m_payments.size())
        co_return;
    // Copied before the question: a reload while it is open could replace the list, and the row
    // would then point to another payment.
    const Payment payment = m_payments.at(row);
    QPointer self(this);
    const QString question = QStringLiteral("Supprimer le paiement de ") + moneyText(payment.amount)
        + QStringLiteral(" du ") + fmtDate(payment.date) + QStringLiteral(" ?");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Supprimer"));
    if (!self || !confirmed)
        co_return;
    try {
        InvoiceDb::instance().deletePayment(*payment.id);
    } catch (const std::exception &refusal) {
        m_ui->toast(refusalReason(refusal));
        co_return;
    }
    if (reload(payment.invoiceId))
        m_ui->toast(QStringLiteral("Paiement supprimé."));
}

QCoro::Task<> InvoiceEditController::addCreditNote()
{
    if (!canCredit())
        co_return;
    const qint64 id = *invoice().id;
    const QString &currency = invoice().body.currency;
    // On an invoice of 1000 with 600 paid, the 400 remaining is offered. Once all 1000 is paid
    // nothing remains, so the 1000 still billed is offered instead.
    const double offered = m_account.remaining() > 0 ? m_account.remaining() : creditable();
    QVariantMap arguments = m_refusedCreditNote.value_or(
        QVariantMap {{QStringLiteral("amount"), amountFieldText(offered, currency)},
                     {QStringLiteral("reason"), QString()}});
    // Added after the refused values are taken up, so the currency and limits come from the
    // present account even when the amount and reason are old.
    arguments.insert(QStringLiteral("currency"), currency);
    arguments.insert(QStringLiteral("creditable"), creditable());
    arguments.insert(QStringLiteral("paid"), m_account.paid);
    QPointer self(this);
    const QVariant typed = co_await m_ui->open(QStringLiteral("CreditNoteDialog"), arguments);
    if (!self || !typed.isValid())
        co_return;
    const QVariantMap note = typed.toMap();
    const double amount = note.value(QStringLiteral("amount")).toDouble();
    const QString reason = note.value(QStringLiteral("reason")).toString();
    CreditNote made;
    try {
        made = InvoiceDb::instance().addCreditNote(
            id, amount, reason, paymentMethodOf(note.value(QStringLiteral("method")).toString()));
    } catch (const std::exception &refusal) {
        // The amount is kept as field text, the form in which the dialog receives it.
        m_refusedCreditNote
            = QVariantMap {{QStringLiteral("amount"), amountFieldText(amount, currency)},
                           {QStringLiteral("reason"), reason}};
        m_ui->toast(refusalReason(refusal));
        co_return;
    }
    m_refusedCreditNote.reset();
    if (reload(id))
        m_ui->toast(QStringLiteral("Avoir ") + made.number + QStringLiteral(" enregistré."));
}

void InvoiceEditController::start(const QVariant &invoiceId)
{
    std::optional<qint64> id;
    // A view with no invoice to open passes undefined or null. Converted to a number, either would
    // become id 0 and be looked up as a stored invoice instead of starting a draft.
    if (invoiceId.isValid() && !invoiceId.isNull())
        id = invoiceId.toLongLong();
    load(id);
}

void InvoiceEditController::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged();
}

QCoro::Task<> InvoiceEditController::showInvoice(bool send)
{
    // Only a draft never stored is saved here, to obtain an id; later changes to a stored draft
    // are saved by the prepare step of m_documents.
    if (!m_account.invoice.id && !save(true))
        co_return;
    const std::optional<qint64> id = m_account.invoice.id;
    if (!id)
        co_return;
    // Named first: GCC 12 mishandles a temporary converted to a coroutine's
    // parameter inside a co_await.
    const std::function<DocumentFile()> make = [id] {
        // Read from the store by id when the document is made, so it shows what was saved and not
        // what the editor held when the button was pressed.
        const InvoiceDocument document = invoiceDocument(*id);
        const Invoice &invoice = document.account.invoice;
        return DocumentFile {invoicePdf(document), invoiceFileName(invoice), label(invoice.kind)};
    };
    co_await m_documents.showFile(make, send);
}

QCoro::Task<> InvoiceEditController::showReceipt(int row)
{
    if (row < 0 || row >= m_payments.size() || !m_account.invoice.id
        || m_payments.at(row).isRefund())
        co_return;
    const qint64 id = *m_account.invoice.id;
    // The lambda keeps its own copy of the payment, so a reload of the list does not change which
    // receipt is made.
    const Payment payment = m_payments.at(row);
    const std::function<DocumentFile()> make = [id, payment] {
        const InvoiceDocument document = invoiceDocument(id);
        return DocumentFile {receiptPdf(accountAfter(document, payment), payment),
                             receiptFileName(document.account.invoice, payment),
                             QStringLiteral("Reçu")};
    };
    co_await m_documents.showFile(make, false);
}

QCoro::Task<> InvoiceEditController::showCreditNote(int row)
{
    if (row < 0 || row >= m_creditNotes.size() || !m_account.invoice.id)
        co_return;
    const qint64 id = *m_account.invoice.id;
    const CreditNote note = m_creditNotes.at(row);
    const std::function<DocumentFile()> make = [id, note] {
        // The account is read when the document is made, while the note is the one shown in the
        // tapped row.
        const InvoiceAccount account = *InvoiceDb::instance().account(id);
        return DocumentFile {creditNotePdf(account, note),
                             creditNoteFileName(account.invoice, note), QStringLiteral("Avoir")};
    };
    co_await m_documents.showFile(make, false);
}

} // namespace velmor
