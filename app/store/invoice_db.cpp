#include "invoice_db.h"

#include "clock.h"
#include "column_read.h"
#include "currencies.h"
#include "db.h"
#include "format.h"
#include "settings.h"
#include "store_search.h"
#include "store_sql.h"

namespace velmor {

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

// Each invoice row with what was credited and paid on it, as `a`.
const QString accounts = QStringLiteral(
    "(SELECT i.*, "
    "COALESCE((SELECT SUM(c.amount) FROM credit_notes c WHERE c.invoice_id = i.id), 0) "
    "AS credited, "
    "COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id), 0) AS paid "
    "FROM invoices i) a");

// What remains on an issued invoice of `accounts`; amounts are stored
// rounded, and the rounding to 6 places drops what their sums add to them.
const QString remainingSql = QStringLiteral("ROUND(a.amount - a.credited - a.paid, 6)");

InvoiceAccount accountOf(const ColumnMap &row)
{
    InvoiceAccount account;
    account.invoice = Invoice::fromMap(row);
    account.amount = column::strictReal(row, QStringLiteral("amount"));
    account.credited = column::anyReal(row, QStringLiteral("credited"));
    account.paid = column::anyReal(row, QStringLiteral("paid"));
    return account;
}

// The condition of `filter` on `accounts`, as of `today`.
QString filterCondition(InvoiceFilter filter, QVariantList &args, const QDate &today)
{
    const QString owed = QStringLiteral("a.number <> '' AND %1 > 0").arg(remainingSql);
    switch (filter) {
    case InvoiceFilter::toCollect:
        return owed;
    case InvoiceFilter::late:
        args << today.toString(Qt::ISODate);
        return owed + QStringLiteral(" AND a.due_date < ?");
    case InvoiceFilter::paid:
        return QStringLiteral("a.number <> '' AND %1 <= 0 AND ROUND(a.amount - a.credited, 6) > 0")
            .arg(remainingSql);
    case InvoiceFilter::all:
        break;
    }
    return {};
}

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

// `amount` above `bound` once both are rounded to `decimals`.
bool exceeds(int decimals, double amount, double bound)
{
    return rounded(decimals, amount - bound) > 0;
}

void refuseUnlessPositive(double amount)
{
    if (!(amount > 0))
        throw InvoiceRefused(QStringLiteral("Le montant doit être supérieur à zéro."));
}

// Calls `each` with what is still owed on the issued invoices that meet
// `condition`, per currency in the order of their codes (a currency with
// nothing owed is left out), and per client first when `perClient`.
void forEachReceivable(RowReader &reader, const QString &condition, QVariantList args,
                       const QDate &today, bool perClient,
                       const std::function<void(const ColumnMap &, const Receivable &)> &each)
{
    // What remains on each issued invoice, in the order of their currencies
    // (idx_invoices_owed), each invoice's sums read once from the covering
    // indexes of its payments and credit notes (LIMIT keeps the rows apart
    // from the sums, which would otherwise compute each remainder three
    // times); then per currency.
    const QString sql = QStringLiteral(
        "SELECT %2currency, SUM(remaining) AS owed, "
        "SUM(CASE WHEN due_date < ? THEN remaining ELSE 0 END) AS late FROM ("
        "SELECT i.client_id, i.currency, i.due_date, ROUND(i.amount "
        "- COALESCE((SELECT SUM(c.amount) FROM credit_notes c WHERE c.invoice_id = i.id), 0) "
        "- COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id), 0), 6) "
        "AS remaining FROM invoices i WHERE i.number <> ''%1 ORDER BY i.currency "
        "LIMIT 9223372036854775807) AS owed_rows "
        "WHERE remaining > 0 GROUP BY %2currency ORDER BY %2currency");
    const QString client = perClient ? QStringLiteral("client_id, ") : QString();
    args.prepend(today.toString(Qt::ISODate));
    reader.forEachRow(sql.arg(condition, client), args, [&](const ColumnMap &row) {
        Receivable receivable;
        receivable.currency = row.value(QStringLiteral("currency")).toString();
        const int decimals = currencyOf(receivable.currency).decimals;
        receivable.owed = rounded(decimals, row.value(QStringLiteral("owed")).toDouble());
        receivable.late = rounded(decimals, row.value(QStringLiteral("late")).toDouble());
        each(row, receivable);
    });
}

QList<Receivable> receivablesWhere(RowReader &reader, const QString &condition,
                                   const QVariantList &args, const QDate &today)
{
    QList<Receivable> result;
    forEachReceivable(
        reader, condition, args, today, false,
        [&](const ColumnMap &, const Receivable &receivable) { result << receivable; });
    return result;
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

void InvoiceDb::deduct(Invoice &balance, const Deduction &deposits)
{
    balance.deducted = rounded(balance.body.decimals(), deposits.total());
    balance.deductedTax = deposits.tax;
}

void InvoiceDb::refuseBeyondQuote(const Invoice &invoice, const QuoteBilling &billing)
{
    const QString &currency = invoice.body.currency;
    if (!billing.currency.isEmpty() && billing.currency != currency)
        throw InvoiceRefused(
            QStringLiteral("Les factures déjà émises de ce devis sont en %1 : celle-ci doit "
                           "l'être aussi (choisissez %1 dans « Autre devise… »).")
                .arg(billing.currency));
    // An invoice converted to another currency than its quote's cannot be
    // weighed against the quote's total.
    const std::optional<double> left = billing.leftToBill();
    if (!left || currency != billing.quoteCurrency)
        return;
    const int decimals = invoice.body.decimals();
    if (!(*left > 0))
        throw InvoiceRefused(
            QStringLiteral("Le devis %1 est déjà entièrement facturé.").arg(invoice.quoteNumber));
    if (exceeds(decimals, invoice.amount(), *left))
        throw InvoiceRefused(
            QStringLiteral("Cette facture (%1) dépasse ce qui reste à facturer du devis %2 (%3).")
                .arg(money(invoice.amount(), currency), invoice.quoteNumber,
                     money(*left, currency)));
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
            draft.deductions = depositDeductions(*draft.quoteId);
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

QList<InvoiceAccount> InvoiceDb::depositsOf(qint64 quoteId)
{
    return AppDb::instance().collect<InvoiceAccount>(
        QStringLiteral("SELECT * FROM %1 WHERE a.quote_id = ? AND a.kind = 'deposit' "
                       "AND a.number <> '' ORDER BY a.id")
            .arg(accounts),
        {quoteId}, accountOf);
}

QList<Deduction> InvoiceDb::depositDeductions(qint64 quoteId)
{
    QList<Deduction> deductions;
    for (const InvoiceAccount &deposit : depositsOf(quoteId)) {
        // Read without its line: its net is what it asks less its tax.
        const Invoice &invoice = deposit.invoice;
        const Deduction credited = creditedOf(*invoice.id);
        const int decimals = invoice.body.decimals();
        const double tax = invoice.tax();
        const Deduction left {invoice.body.number, invoice.body.date.date(),
                              rounded(decimals, deposit.amount - tax - credited.net),
                              rounded(decimals, tax - credited.tax)};
        if (rounded(decimals, left.total()) > 0)
            deductions << left;
    }
    return deductions;
}

Deduction InvoiceDb::creditedOf(qint64 invoiceId)
{
    Deduction credited;
    for (const CreditNote &note : creditNotes(invoiceId)) {
        credited.net += note.net();
        credited.tax += note.tax;
    }
    return credited;
}

QuoteBilling InvoiceDb::billingOf(qint64 quoteId)
{
    AppDb &db = AppDb::instance();
    QuoteBilling billing;
    const std::optional<Quote> quote = db.quote(quoteId);
    if (quote) {
        billing.quoteTotal = quote->total();
        billing.quoteCurrency = quote->currency;
    }
    const QList<InvoiceAccount> invoices = db.collect<InvoiceAccount>(
        QStringLiteral("SELECT * FROM %1 WHERE a.quote_id = ?").arg(accounts), {quoteId},
        accountOf);
    for (const InvoiceAccount &account : invoices) {
        const Invoice &invoice = account.invoice;
        const int decimals = invoice.body.decimals();
        const double billed = rounded(decimals, account.amount - account.credited);
        if (!invoice.isDraft() && billed > 0)
            billing.currency = invoice.body.currency;
        if ((invoice.isDraft() || billed > 0) && invoice.kind != InvoiceKind::deposit)
            ++billing.wholeOrBalance;
        if (invoice.isDraft()) {
            ++billing.drafts;
            continue;
        }
        ++billing.issued;
        billing.invoiced += billed;
        billing.received += account.paid;
    }
    for (const Deduction &deposit : depositDeductions(quoteId)) {
        billing.deposits.net += deposit.net;
        billing.deposits.tax += deposit.tax;
    }
    const int decimals = currencyOf(billing.currency).decimals;
    billing.invoiced = rounded(decimals, billing.invoiced);
    billing.received = rounded(decimals, billing.received);
    billing.deposits.net = rounded(decimals, billing.deposits.net);
    billing.deposits.tax = rounded(decimals, billing.deposits.tax);
    return billing;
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

QList<InvoiceAccount> InvoiceDb::invoicesPage(const QString &search, InvoiceFilter filter,
                                              std::optional<qint64> beforeId, int limit)
{
    QStringList conditions;
    QVariantList args;
    addSearchCondition(conditions, args,
                       {QStringLiteral("a.number"), QStringLiteral("a.client_name"),
                        QStringLiteral("a.quote_number")},
                       search);
    const QString chosen = filterCondition(filter, args, Clock::now().date());
    if (!chosen.isEmpty())
        conditions << chosen;
    if (beforeId) {
        conditions << QStringLiteral("a.id < ?");
        args << *beforeId;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + accounts;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY a.id DESC LIMIT ?");
    args << sql::limitValue(limit);
    return AppDb::instance().collect<InvoiceAccount>(sql, args, accountOf);
}

QList<Receivable> InvoiceDb::receivables(RowReader &reader, const QDate &today)
{
    return receivablesWhere(reader, {}, {}, today);
}

QList<Receivable> InvoiceDb::owedBy(qint64 clientId, const QDate &today)
{
    return receivablesWhere(AppDb::instance(), QStringLiteral(" AND i.client_id = ?"), {clientId},
                            today);
}

InvoicePeriod InvoiceDb::period(RowReader &reader, const QDate &from, const QDate &to)
{
    // An invoice's date is a date and time, the others are dates: the
    // period's days are compared as texts from its first day to the day after.
    const QVariantList days {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
    const QString issued = QStringLiteral("number <> '' AND date >= ? AND date < ?");
    InvoicePeriod period;
    period.issued = reader.records<Invoice>(
        QStringLiteral("SELECT * FROM invoices WHERE %1 ORDER BY date, number").arg(issued), days);
    QHash<qint64, QList<QuoteItem>> lines;
    reader.forEachRow(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id IN "
                                     "(SELECT id FROM invoices WHERE %1) "
                                     "ORDER BY invoice_id, position, id")
                          .arg(issued),
                      days, [&lines](const ColumnMap &row) {
                          lines[row.value(QStringLiteral("invoice_id")).toLongLong()]
                              << QuoteItem::fromMap(row);
                      });
    for (Invoice &invoice : period.issued)
        invoice.body.items = lines.value(*invoice.id);
    const QString dated = QStringLiteral("date >= ? AND date < ?");
    period.creditNotes = reader.records<CreditNote>(
        QStringLiteral("SELECT * FROM credit_notes WHERE %1 ORDER BY date, number").arg(dated),
        days);
    period.payments = reader.records<Payment>(
        QStringLiteral("SELECT * FROM payments WHERE %1 ORDER BY date, id").arg(dated), days);
    reader.forEachRow(
        QStringLiteral("SELECT * FROM invoices WHERE id IN (SELECT invoice_id FROM credit_notes "
                       "WHERE %1 UNION SELECT invoice_id FROM payments WHERE %1)")
            .arg(dated),
        days + days, [&period](const ColumnMap &row) {
            const Invoice invoice = Invoice::fromMap(row);
            period.invoices.insert(*invoice.id, invoice);
        });
    return period;
}

QHash<qint64, QList<Receivable>> InvoiceDb::owedByClients(const QList<qint64> &clientIds,
                                                          const QDate &today)
{
    QHash<qint64, QList<Receivable>> owed;
    if (clientIds.isEmpty())
        return owed;
    QVariantList args;
    for (qint64 id : clientIds)
        args << id;
    const QString condition
        = QStringLiteral(" AND i.client_id IN (%1)").arg(sql::placeholders(clientIds.size()));
    forEachReceivable(AppDb::instance(), condition, args, today, true,
                      [&](const ColumnMap &row, const Receivable &receivable) {
                          owed[row.value(QStringLiteral("client_id")).toLongLong()] << receivable;
                      });
    return owed;
}

} // namespace velmor
