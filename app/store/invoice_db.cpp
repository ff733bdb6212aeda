#include "invoice_db.h"

#include "clock.h"
#include "column_read.h"
#include "db.h"
#include "format.h"
#include "invoice_sql.h"
#include "settings.h"
#include "store_sql.h"

namespace velmor {

using invoice_sql::accountOf;
using invoice_sql::accounts;

namespace {

const QStringList invoiceSchema = {
    QStringLiteral(
        "CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
        "quote_id INTEGER, quote_number TEXT, number TEXT NOT NULL DEFAULT '', date TEXT, "
        "due_date TEXT, client_id INTEGER, client_name TEXT, client_phone TEXT, "
        "client_email TEXT, client_address TEXT, subject TEXT, currency TEXT, labor_mode TEXT, "
        "labor_value REAL, contingency_mode TEXT, contingency_value REAL, discount_mode TEXT, "
        "discount_percent REAL, tax_percent REAL, notes TEXT, deducted REAL NOT NULL DEFAULT 0, "
        "amount REAL NOT NULL DEFAULT 0, updated_at TEXT)"),
    // Two invoices never share a number; drafts have none yet.
    QStringLiteral("CREATE UNIQUE INDEX idx_invoices_number ON invoices(number) "
                   "WHERE number <> ''"),
    QStringLiteral("CREATE INDEX idx_invoices_quote ON invoices(quote_id)"),
    QStringLiteral("CREATE INDEX idx_invoices_client ON invoices(client_id)"),
    QStringLiteral("CREATE TABLE invoice_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "invoice_id INTEGER NOT NULL, position INTEGER, designation TEXT, unit TEXT, "
                   "qty REAL, unit_price REAL, product_remote_id TEXT)"),
    QStringLiteral("CREATE INDEX idx_invoice_lines_invoice ON invoice_lines(invoice_id)"),
    QStringLiteral("CREATE TABLE credit_notes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "invoice_id INTEGER NOT NULL, number TEXT NOT NULL UNIQUE, date TEXT, "
                   "amount REAL NOT NULL, reason TEXT)"),
    QStringLiteral("CREATE INDEX idx_credit_notes_invoice ON credit_notes(invoice_id)"),
    QStringLiteral("CREATE TABLE payments (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "invoice_id INTEGER NOT NULL, date TEXT, amount REAL NOT NULL, method TEXT, "
                   "reference TEXT)"),
    QStringLiteral("CREATE INDEX idx_payments_invoice ON payments(invoice_id)"),
    // One row per numbered series and year ("FAC-2026"): the last number given.
    QStringLiteral("CREATE TABLE number_counters (name TEXT PRIMARY KEY, "
                   "value INTEGER NOT NULL)"),
};

// What the sums of what is owed read without the rows themselves: each
// invoice's payments and credit notes, and the issued invoices in the order
// of their currencies. The program's own upgrade step 2.
const QStringList invoiceIndexes = {
    QStringLiteral("CREATE INDEX idx_payments_invoice_amount ON payments(invoice_id, amount)"),
    QStringLiteral("DROP INDEX idx_payments_invoice"),
    QStringLiteral(
        "CREATE INDEX idx_credit_notes_invoice_amount ON credit_notes(invoice_id, amount)"),
    QStringLiteral("DROP INDEX idx_credit_notes_invoice"),
    QStringLiteral("CREATE INDEX idx_invoices_owed ON invoices(currency, due_date, amount) "
                   "WHERE number <> ''"),
};

// What an invoice keeps of the seller and of what it deducts, the tax parts
// of deposits and credit notes, refunds, and the receipts' numbers. The
// program's own upgrade step 4.
const QStringList invoiceTaxColumns = {
    QStringLiteral("ALTER TABLE invoices ADD COLUMN deposit_tax REAL NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN deducted_tax REAL NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN deductions TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("ALTER TABLE invoices ADD COLUMN seller TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("ALTER TABLE credit_notes ADD COLUMN tax REAL NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE credit_notes ADD COLUMN refund REAL NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE credit_notes ADD COLUMN seller TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("ALTER TABLE payments ADD COLUMN number TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("ALTER TABLE payments ADD COLUMN seller TEXT NOT NULL DEFAULT ''"),
    QStringLiteral("CREATE UNIQUE INDEX idx_payments_number ON payments(number) "
                   "WHERE number <> ''"),
};

// The settings a document prints of the seller, kept with it when issued.
const QStringList sellerKeys = {
    QStringLiteral("company_name"),    QStringLiteral("company_slogan"),
    QStringLiteral("company_address"), QStringLiteral("company_phone"),
    QStringLiteral("company_email"),   QStringLiteral("company_website"),
    QStringLiteral("company_legal"),   QStringLiteral("footer_note"),
    QStringLiteral("tax_label"),
};

QString amountText(const InvoiceAccount &account, double amount)
{
    return money(amount, account.invoice.body.currency);
}

// The invoice's row: its columns, and what it asks kept beside them for the
// lists and sums, which read no lines.
ColumnMap invoiceColumns(const Invoice &invoice)
{
    ColumnMap values = sql::withoutId(invoice.toMap());
    values.insert(QStringLiteral("amount"), invoice.amount());
    return values;
}

// Inside the caller's transaction: locks the invoice `id` until the commit,
// after its quote when it has one: every change locks in that order, so two
// workstations never wait for each other, and a rule checked against what
// is read afterwards still holds at the commit. The invoice's number, empty
// for a draft; none when there is no such invoice.
std::optional<QString> lockedNumber(qint64 id)
{
    AppDb &db = AppDb::instance();
    const QString byId = QStringLiteral(" FROM invoices WHERE id = ?");
    // An invoice never changes quote.
    const QList<ColumnMap> quote = db.query(QStringLiteral("SELECT quote_id") + byId, {id});
    if (quote.isEmpty())
        return std::nullopt;
    const QVariant quoteId = quote.first().value(QStringLiteral("quote_id"));
    if (!quoteId.isNull())
        db.lockRow(QStringLiteral("quotes"), quoteId.toLongLong());
    const QList<ColumnMap> rows
        = db.query(QStringLiteral("SELECT number") + byId + db.dialect().rowLock(), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("number")).toString();
}

const QString invoiceGone = QStringLiteral("Cette facture n'existe plus.");

// Every key, the empty ones too: a text set later must not print on a
// document issued without it.
SellerTexts sellerOfToday()
{
    SellerTexts seller;
    for (const QString &key : sellerKeys)
        seller.insert(key, Settings::instance().get(key));
    return seller;
}

// What an invoice must show before it is numbered: the client's name, the
// seller's name and legal mentions. Refused naming each one missing.
void refuseUnlessComplete(const Invoice &invoice, const SellerTexts &seller)
{
    QStringList missing;
    if (invoice.body.clientName.trimmed().isEmpty())
        missing << QStringLiteral("le nom du client");
    if (seller.value(QStringLiteral("company_name")).trimmed().isEmpty())
        missing << QStringLiteral("le nom de l'entreprise (Paramètres)");
    if (seller.value(QStringLiteral("company_legal")).trimmed().isEmpty())
        missing << QStringLiteral("les mentions légales : RCCM, Id. Nat., N° Impôt (Paramètres)");
    if (missing.isEmpty())
        return;
    const QString list = missing.size() == 1
        ? missing.first()
        : missing.mid(0, missing.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" et ")
            + missing.last();
    throw InvoiceRefused(QStringLiteral("Pour émettre la facture, indiquez %1.").arg(list));
}

void refuseUnlessPositive(double amount)
{
    if (!(amount > 0))
        throw InvoiceRefused(QStringLiteral("Le montant doit être supérieur à zéro."));
}

} // namespace

void createInvoiceTables(AppDb &db)
{
    for (const QString &statement : invoiceSchema)
        db.define(statement);
}

void addInvoiceIndexes(AppDb &db)
{
    for (const QString &statement : invoiceIndexes)
        db.define(statement);
}

void addInvoiceTaxColumns(AppDb &db)
{
    for (const QString &statement : invoiceTaxColumns)
        db.define(statement);
}

InvoiceRefused::InvoiceRefused(const QString &sentence)
    : std::runtime_error(sentence.toStdString())
{
}

InvoiceDb &InvoiceDb::instance()
{
    static InvoiceDb db;
    return db;
}

Invoice InvoiceDb::draftFrom(const Quote &quote, InvoiceKind kind)
{
    Invoice invoice;
    invoice.kind = kind;
    invoice.quoteId = quote.id;
    invoice.quoteNumber = quote.number;
    invoice.body = quote;
    invoice.body.id.reset();
    invoice.body.number.clear();
    invoice.body.date = Clock::now();
    invoice.body.status = QuoteStatus::draft;
    invoice.body.clientSignature.clear();
    return invoice;
}

Invoice InvoiceDb::depositFrom(const Quote &quote, AmountMode mode, double value)
{
    Invoice invoice = draftFrom(quote, InvoiceKind::deposit);
    Quote &body = invoice.body;
    const int decimals = quote.decimals();
    // The deposit is a share of the quote, taxes and all: the same share of
    // its net and of its tax, the cent their rounding leaves in the tax.
    const double amount
        = rounded(decimals, mode == AmountMode::percent ? quote.total() * value / 100 : value);
    const double net
        = quote.total() > 0 ? rounded(decimals, quote.net() * amount / quote.total()) : 0;
    const double tax = rounded(decimals, amount - net);
    const QString what = mode == AmountMode::percent
        ? QStringLiteral("Acompte de %1 % sur le devis %2").arg(qty(value), quote.number)
        : QStringLiteral("Acompte sur le devis %1").arg(quote.number);
    QuoteItem line;
    line.designation = what;
    line.unit = QStringLiteral("forfait");
    line.unitPrice = net;
    body.items = {line};
    body.laborValue = body.contingencyValue = body.discountValue = 0;
    invoice.depositTax = tax;
    return invoice;
}

void InvoiceDb::saveDraft(Invoice &invoice, qint64 *revision)
{
    AppDb &db = AppDb::instance();
    std::optional<qint64> id = invoice.id;
    qint64 saved = 0;
    db.transaction([&] {
        const std::optional<QString> number = id ? lockedNumber(*id) : std::nullopt;
        if (!id && invoice.quoteId && !db.lockRow(QStringLiteral("quotes"), *invoice.quoteId))
            throw InvoiceRefused(staleTexts(QStringLiteral("quotes")).deleted);
        // A balance shows what it leaves to pay once its deposits are deducted.
        if (invoice.kind == InvoiceKind::balance && invoice.quoteId)
            deduct(invoice, billingOf(*invoice.quoteId).deposits);
        const ColumnMap values = invoiceColumns(invoice);
        if (id) {
            if (!number)
                throw InvoiceRefused(invoiceGone);
            if (!number->isEmpty())
                throw InvoiceRefused(QStringLiteral(
                    "Une facture émise ne peut plus être modifiée : faites un avoir."));
            saved = db.countSave(QStringLiteral("invoices"), *id, revision);
            db.update(QStringLiteral("invoices"), values, QStringLiteral("id = ?"), {*id});
            db.remove(QStringLiteral("invoice_lines"), QStringLiteral("invoice_id = ?"), {*id});
        } else {
            id = db.insert(QStringLiteral("invoices"), values);
        }
        writeLines(*id, invoice.body.items);
    });
    invoice.id = id;
    if (revision)
        *revision = saved;
}

void InvoiceDb::writeLines(qint64 invoiceId, const QList<QuoteItem> &items)
{
    AppDb::instance().insertRows(QStringLiteral("invoice_lines"),
                                 sql::storedLines(items, QStringLiteral("invoice_id"), invoiceId));
}

void InvoiceDb::deleteDraft(qint64 id)
{
    AppDb &db = AppDb::instance();
    db.transaction([&] {
        if (!lockedNumber(id).value_or(QString()).isEmpty())
            throw InvoiceRefused(
                QStringLiteral("Une facture émise ne peut pas être supprimée : faites un avoir."));
        db.remove(QStringLiteral("invoice_lines"), QStringLiteral("invoice_id = ?"), {id});
        db.remove(QStringLiteral("invoices"), QStringLiteral("id = ?"), {id});
    });
}

std::optional<Invoice> InvoiceDb::invoice(qint64 id)
{
    AppDb &db = AppDb::instance();
    const QList<Invoice> found
        = db.records<Invoice>(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {id});
    if (found.isEmpty())
        return std::nullopt;
    Invoice invoice = found.first();
    invoice.body.items = db.records<QuoteItem>(
        QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY position, id"),
        {id});
    return invoice;
}

QString InvoiceDb::nextNumber(const QString &prefix, int year)
{
    // Inside the caller's transaction: the number is taken with the row that
    // carries it or not at all, so a crash neither skips nor reuses one.
    AppDb &db = AppDb::instance();
    const QString series = QStringLiteral("%1-%2").arg(prefix).arg(year);
    db.execute(QStringLiteral("INSERT INTO number_counters (name, value) VALUES (?, 1) "
                              "ON CONFLICT (name) DO UPDATE SET value = number_counters.value + 1"),
               {series});
    const int value
        = db.query(QStringLiteral("SELECT value FROM number_counters WHERE name = ?"), {series})
              .first()
              .value(QStringLiteral("value"))
              .toInt();
    return QStringLiteral("%1-%2").arg(series).arg(value, 4, 10, QLatin1Char('0'));
}

Invoice InvoiceDb::issue(qint64 id, int paymentDays)
{
    AppDb &db = AppDb::instance();
    Invoice issued;
    // Read once: the number's year and the date it prints are the same day's.
    const QDateTime now = Clock::now();
    db.transaction([&] {
        lockedNumber(id);
        std::optional<Invoice> found = invoice(id);
        if (!found)
            throw InvoiceRefused(invoiceGone);
        if (!found->isDraft())
            throw InvoiceRefused(QStringLiteral("Cette facture est déjà émise."));
        Invoice &draft = *found;
        draft.seller = sellerOfToday();
        refuseUnlessComplete(draft, draft.seller);
        std::optional<QuoteBilling> billing;
        if (draft.quoteId)
            billing = billingOf(*draft.quoteId);
        if (billing && draft.kind == InvoiceKind::balance) {
            deduct(draft, billing->deposits);
            draft.deductions = billing->depositsLeft;
        }
        if (!(draft.amount() > 0))
            throw InvoiceRefused(QStringLiteral(
                "Cette facture ne demande rien : ajoutez une ligne avant de l'émettre."));
        if (billing)
            refuseBeyondQuote(draft, *billing);
        draft.body.number = nextNumber(QStringLiteral("FAC"), now.date().year());
        draft.body.date = now;
        draft.dueDate = now.date().addDays(paymentDays);
        db.update(QStringLiteral("invoices"), invoiceColumns(draft), QStringLiteral("id = ?"),
                  {id});
        issued = draft;
    });
    return issued;
}

std::optional<InvoiceAccount> InvoiceDb::account(qint64 id)
{
    const QList<InvoiceAccount> found = AppDb::instance().collect<InvoiceAccount>(
        QStringLiteral("SELECT * FROM %1 WHERE a.id = ?").arg(accounts), {id}, accountOf);
    if (found.isEmpty())
        return std::nullopt;
    InvoiceAccount result = found.first();
    result.invoice = *invoice(id);
    return result;
}

InvoiceAccount InvoiceDb::issuedAccount(qint64 id)
{
    lockedNumber(id);
    std::optional<InvoiceAccount> found = account(id);
    if (!found)
        throw InvoiceRefused(invoiceGone);
    if (found->invoice.isDraft())
        throw InvoiceRefused(QStringLiteral("Émettez d'abord la facture."));
    return *found;
}

QList<Payment> InvoiceDb::payments(qint64 invoiceId)
{
    return AppDb::instance().records<Payment>(
        QStringLiteral("SELECT * FROM payments WHERE invoice_id = ? ORDER BY date, id"),
        {invoiceId});
}

QList<CreditNote> InvoiceDb::creditNotes(qint64 invoiceId)
{
    return AppDb::instance().records<CreditNote>(
        QStringLiteral("SELECT * FROM credit_notes WHERE invoice_id = ? ORDER BY date, id"),
        {invoiceId});
}

void InvoiceDb::addPayment(Payment &payment)
{
    AppDb &db = AppDb::instance();
    const QDate today = Clock::now().date();
    Payment recorded = payment;
    db.transaction([&] {
        const InvoiceAccount account = issuedAccount(recorded.invoiceId);
        recorded.amount = rounded(account.invoice.body.decimals(), recorded.amount);
        refuseUnlessPositive(recorded.amount);
        if (recorded.amount > account.remaining())
            throw InvoiceRefused(QStringLiteral("Ce paiement dépasse le reste à payer (%1).")
                                     .arg(amountText(account, account.remaining())));
        if (!recorded.date.isValid())
            throw InvoiceRefused(QStringLiteral("Indiquez la date du paiement."));
        recorded.number = nextNumber(QStringLiteral("REC"), today.year());
        recorded.seller = sellerOfToday();
        recorded.id = db.insert(QStringLiteral("payments"), sql::withoutId(recorded.toMap()));
    });
    payment = recorded;
}

void InvoiceDb::deletePayment(qint64 id)
{
    AppDb &db = AppDb::instance();
    const QString byId = QStringLiteral("SELECT * FROM payments WHERE id = ?");
    db.transaction([&] {
        // The account is read under its invoice's lock, as a refund takes it.
        const QList<Payment> unlocked = db.records<Payment>(byId, {id});
        if (unlocked.isEmpty())
            return;
        lockedNumber(unlocked.first().invoiceId);
        const QList<Payment> found = db.records<Payment>(byId, {id});
        if (found.isEmpty())
            return;
        // A refund balances a credit note, and once something was refunded
        // the payments it refunded are part of that account too.
        const bool refunded = found.first().isRefund()
            || !db.query(QStringLiteral("SELECT id FROM payments WHERE invoice_id = ? "
                                        "AND amount < 0"),
                         {found.first().invoiceId})
                    .isEmpty();
        if (refunded)
            throw InvoiceRefused(QStringLiteral(
                "Un remboursement a été fait sur cette facture : ses paiements ne peuvent plus "
                "être supprimés."));
        db.remove(QStringLiteral("payments"), QStringLiteral("id = ?"), {id});
    });
}

CreditNote InvoiceDb::addCreditNote(qint64 invoiceId, double amount, const QString &reason,
                                    PaymentMethod refundMethod)
{
    AppDb &db = AppDb::instance();
    const QDate today = Clock::now().date();
    CreditNote note;
    db.transaction([&] {
        const InvoiceAccount account = issuedAccount(invoiceId);
        const Invoice &invoice = account.invoice;
        const int decimals = invoice.body.decimals();
        note.invoiceId = invoiceId;
        note.amount = rounded(decimals, amount);
        note.reason = reason.trimmed();
        note.date = today;
        refuseUnlessPositive(note.amount);
        const double creditable = rounded(decimals, account.amount - account.credited);
        if (note.amount > creditable)
            throw InvoiceRefused(
                QStringLiteral("L'avoir dépasse ce que la facture facture encore (%1).")
                    .arg(amountText(account, creditable)));
        if (note.reason.isEmpty())
            throw InvoiceRefused(QStringLiteral("Indiquez le motif de l'avoir."));
        // The tax credited so far follows the invoice's share of tax, so
        // that its credit notes together take back its tax to the cent.
        const double creditedTax = creditedOf(invoiceId).tax;
        const double share = account.amount > 0 ? invoice.tax() / account.amount : 0;
        note.tax = rounded(decimals, (account.credited + note.amount) * share - creditedTax);
        // What was paid beyond what the invoice now bills goes back to the client.
        note.refund = std::max(0.0, rounded(decimals, account.paid - (creditable - note.amount)));
        note.number = nextNumber(QStringLiteral("AV"), today.year());
        note.seller = sellerOfToday();
        note.id = db.insert(QStringLiteral("credit_notes"), sql::withoutId(note.toMap()));
        if (note.refund > 0) {
            Payment refund;
            refund.invoiceId = invoiceId;
            refund.date = today;
            refund.amount = -note.refund;
            refund.method = refundMethod;
            refund.reference = note.number;
            refund.seller = note.seller;
            db.insert(QStringLiteral("payments"), sql::withoutId(refund.toMap()));
        }
    });
    return note;
}

InvoiceAccount invoice_sql::accountOf(const ColumnMap &row)
{
    InvoiceAccount account;
    account.invoice = Invoice::fromMap(row);
    account.amount = column::strictReal(row, QStringLiteral("amount"));
    account.credited = column::anyReal(row, QStringLiteral("credited"));
    account.paid = column::anyReal(row, QStringLiteral("paid"));
    return account;
}

} // namespace velmor
