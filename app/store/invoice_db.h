#pragma once

#include "main.h"
#include "models_invoice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace velmor {

class AppDb;
class RowReader;

// Creates the invoice tables (invoices, their lines, credit notes, payments
// and the yearly number counters); the program's own upgrade step 1.
VELMOR_APP_EXPORT void createInvoiceTables(AppDb &db);
// Indexes for the sums of what is owed; the program's own upgrade step 2.
VELMOR_APP_EXPORT void addInvoiceIndexes(AppDb &db);
// The tax parts of deposits and credit notes, refunds, receipt numbers, and
// what an issued document keeps of the seller and of its deposits; the
// program's own upgrade step 4.
VELMOR_APP_EXPORT void addInvoiceTaxColumns(AppDb &db);

// A change the invoice rules forbid (an issued invoice edited, a payment over
// what is owed, …). what() is the sentence for the person.
class VELMOR_APP_EXPORT InvoiceRefused : public std::runtime_error
{
public:
    explicit InvoiceRefused(const QString &sentence);
};

// Which invoices a list shows.
enum class InvoiceFilter {
    all,
    toCollect, // issued, with something still owed
    late, // issued, due date passed, something still owed
    paid, // issued, nothing owed, not cancelled
};

// What is still owed in one currency, and how much of it is late.
struct Receivable
{
    QString currency;
    double owed = 0;
    double late = 0;
    bool operator==(const Receivable &other) const = default;
};

// What was invoiced, credited and received in a period.
struct InvoicePeriod
{
    QList<Invoice> issued; // issued in the period, with their lines; by date, then number
    QList<CreditNote> creditNotes; // by date, then number
    QList<Payment> payments; // by date, then as recorded
    // The invoices of those credit notes and payments, by id, without their lines.
    QHash<qint64, Invoice> invoices;
};

// The invoices, their credit notes and payments, on the connection of AppDb.
// Every change is one transaction, and every rule is checked inside it
// against rows it locked first (see AppDb::lockRow).
class VELMOR_APP_EXPORT InvoiceDb
{
public:
    static InvoiceDb &instance();

    // A draft made from `quote`: the whole quote, or its balance (its
    // deposits are deducted when it is saved and again when it is issued).
    // Not stored.
    static Invoice draftFrom(const Quote &quote, InvoiceKind kind);
    // A deposit on `quote` of `value` percent of its total, or of `value` in
    // its currency taxes included: the same share of the quote's net (its one
    // line) and of its tax (depositTax). Not stored.
    static Invoice depositFrom(const Quote &quote, AmountMode mode, double value);

    // Stores a draft and its non-empty lines; a new one gets its id, a
    // balance the deposits it deducts as they stand. Refused for an issued
    // invoice. With `revision`, the revision the draft was read at
    // (AppDb::revision), a draft saved meanwhile on another workstation is
    // refused (StaleRecord) and `*revision` follows the save.
    void saveDraft(Invoice &invoice, qint64 *revision = nullptr);
    // Refused for an issued invoice, which a credit note corrects.
    void deleteDraft(qint64 id);
    // With its lines; none when it does not exist.
    std::optional<Invoice> invoice(qint64 id);
    // Gives the draft its number (FAC-AAAA-NNNN from the year's counter,
    // taken in the same transaction), its issue date (today) and its due
    // date (`paymentDays` later), and keeps the seller's identity with it; a
    // balance invoice also fixes the deposits it deducts. Refused, with
    // nothing numbered, without a client's name or the seller's name and
    // legal mentions, for nothing to pay, or beyond what remains to bill of
    // its quote or in another currency than its quote's issued invoices.
    // Returns the issued invoice.
    Invoice issue(qint64 id, int paymentDays);

    // The invoice with what was credited and paid on it.
    std::optional<InvoiceAccount> account(qint64 id);
    // Oldest first.
    QList<Payment> payments(qint64 invoiceId);
    QList<CreditNote> creditNotes(qint64 invoiceId);
    // What the invoices of the quote come to.
    QuoteBilling billingOf(qint64 quoteId);
    // Sets what the balance invoice deducts to `deposits`.
    static void deduct(Invoice &balance, const Deduction &deposits);

    // A payment on an issued invoice, of at most what remains; it gets its
    // id and its receipt's number (REC-AAAA-NNNN from its own counter).
    void addPayment(Payment &payment);
    // Refused once the invoice had a refund.
    void deletePayment(qint64 id);
    // A credit note of at most what the invoice still bills, with a reason:
    // AV-AAAA-NNNN from its own counter, split into net and tax as the
    // invoice is. What was paid beyond what the invoice then bills is
    // refunded by `refundMethod` (a refund payment). Returns it.
    CreditNote addCreditNote(qint64 invoiceId, double amount, const QString &reason,
                             PaymentMethod refundMethod = PaymentMethod::cash);

    // A page of the invoices of `filter` whose number, client or quote
    // number holds `search`, newest first: at most `limit` (all when
    // negative) older than `beforeId`. The invoices come without their lines.
    QList<InvoiceAccount> invoicesPage(const QString &search, InvoiceFilter filter,
                                       std::optional<qint64> beforeId, int limit);
    // What is still owed on the issued invoices, per currency in the order of
    // their codes (a currency with nothing owed is left out), read with
    // `reader` (a worker's reader, for a page that shows it).
    static QList<Receivable> receivables(RowReader &reader, const QDate &today);
    // The same, for the invoices of one client.
    QList<Receivable> owedBy(qint64 clientId, const QDate &today);
    // What was invoiced, credited and received from `from` to `to`, both
    // days included, read with `reader`.
    static InvoicePeriod period(RowReader &reader, const QDate &from, const QDate &to);
    // The same for each of `clientIds` that owes something, in one read (a
    // page of a client list: a few hundred ids at most).
    QHash<qint64, QList<Receivable>> owedByClients(const QList<qint64> &clientIds,
                                                   const QDate &today);

private:
    InvoiceDb() = default;
    // PREFIX-YEAR-NNNN from the series' counter, inside the caller's transaction.
    QString nextNumber(const QString &prefix, int year);
    // The issued deposit invoices of `quoteId`, oldest first.
    QList<InvoiceAccount> depositsOf(qint64 quoteId);
    // What those deposits bill less their credit notes, the ones that still
    // bill something, oldest first: what a balance deducts.
    QList<Deduction> depositDeductions(qint64 quoteId);
    // What the credit notes of the invoice took back, before tax and in tax.
    Deduction creditedOf(qint64 invoiceId);
    static void refuseBeyondQuote(const Invoice &invoice, const QuoteBilling &billing);
    void writeLines(qint64 invoiceId, const QList<QuoteItem> &items);
    // Locked and read inside the caller's transaction; refused when missing.
    InvoiceAccount issuedAccount(qint64 id);
};

} // namespace velmor
