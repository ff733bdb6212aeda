/*
 * Works out what the invoices of a quote come to, and uses it to set what a balance deducts and to
 * refuse billing beyond the quote. Each deposit is first reduced by its credit notes, in net and
 * in tax; those remainders then join the totals of the quote's invoices. Amounts are floating
 * point, so sums and differences are rounded to the currency's decimals before they are compared
 * or handed on.
 */
#include "invoice_db.h"

#include "currencies.h"
#include "db.h"
#include "format.h"
#include "invoice_sql.h"

namespace velmor {

using invoice_sql::accountOf;
using invoice_sql::accounts;

namespace {

// `amount` above `bound` once both are rounded to `decimals`.
bool exceeds(int decimals, double amount, double bound)
{
    // The difference is rounded, not each side: with 2 decimals, 100.004 against 100 gives 0 and
    // does not exceed, while 100.01 does.
    return rounded(decimals, amount - bound) > 0;
}

} // namespace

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
        // Example: a deposit of 1200 with 200 of tax, credited by 250 net and 50 tax, leaves 1200
        // - 200 - 250 = 750 net and 200 - 50 = 150 tax.
        const Deduction credited = creditedOf(*invoice.id);
        const int decimals = invoice.body.decimals();
        const double tax = invoice.tax();
        const Deduction left {invoice.body.number, invoice.body.date.date(),
                              rounded(decimals, deposit.amount - tax - credited.net),
                              rounded(decimals, tax - credited.tax)};
        // A deposit wholly taken back by credit notes has nothing left to deduct and is dropped.
        if (rounded(decimals, left.total()) > 0)
            deductions << left;
    }
    return deductions;
}

Deduction InvoiceDb::creditedOf(qint64 invoiceId)
{
    // Summed without rounding; depositDeductions() rounds once it has subtracted them.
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
    // When the quote is not found, its total and currency keep their defaults, and its invoices
    // are still counted below.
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
        // Only an issued invoice that still bills something sets the currency, so one cancelled by
        // credit notes does not bind the next invoice to its own.
        if (!invoice.isDraft() && billed > 0)
            billing.currency = invoice.body.currency;
        // Counts the invoices that take the place of a whole or balance invoice: drafts, and
        // issued ones that still bill something. Deposits are left out, as are those wholly
        // credited.
        if ((invoice.isDraft() || billed > 0) && invoice.kind != InvoiceKind::deposit)
            ++billing.wholeOrBalance;
        if (invoice.isDraft()) {
            ++billing.drafts;
            continue;
        }
        // A wholly credited invoice still counts as issued; it adds 0 to what is invoiced, and its
        // payments, refunds included, go into what is received.
        ++billing.issued;
        billing.invoiced += billed;
        billing.received += account.paid;
    }
    billing.depositsLeft = depositDeductions(quoteId);
    for (const Deduction &deposit : billing.depositsLeft) {
        billing.deposits.net += deposit.net;
        billing.deposits.tax += deposit.tax;
    }
    // The rounding waits until the loop is over, because the currency is only known once all the
    // invoices were seen.
    const int decimals = currencyOf(billing.currency).decimals;
    billing.invoiced = rounded(decimals, billing.invoiced);
    billing.received = rounded(decimals, billing.received);
    billing.deposits.net = rounded(decimals, billing.deposits.net);
    billing.deposits.tax = rounded(decimals, billing.deposits.tax);
    return billing;
}

void InvoiceDb::deduct(Invoice &balance, const Deduction &deposits)
{
    // The first amount includes tax, and the second is the part of it that is tax. The balance
    // needs its currency set beforehand, since that decides the rounding.
    balance.deducted = rounded(balance.body.decimals(), deposits.total());
    balance.deductedTax = deposits.tax;
}

void InvoiceDb::refuseBeyondQuote(const Invoice &invoice, const QuoteBilling &billing)
{
    // `billing` has to be taken while the invoice is still a draft: once issued, it would be part
    // of what was invoiced and be weighed against itself.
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
    // Written as a negation so that a value that is not a number is refused along with zero and
    // negative ones.
    if (!(*left > 0))
        throw InvoiceRefused(
            QStringLiteral("Le devis %1 est déjà entièrement facturé.").arg(invoice.quoteNumber));
    // With 400 left and 2 decimals, an invoice of 400 passes and one of 400.01 is refused.
    if (exceeds(decimals, invoice.amount(), *left))
        throw InvoiceRefused(
            QStringLiteral("Cette facture (%1) dépasse ce qui reste à facturer du devis %2 (%3).")
                .arg(money(invoice.amount(), currency), invoice.quoteNumber,
                     money(*left, currency)));
}

} // namespace velmor
