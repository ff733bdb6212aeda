/*
 * Lays out one quote billed in two steps, and payments to put on its invoices. The quote is
 * completed and saved before any invoice is drawn from it, so that both carry the same address,
 * labour and tax.
 */
#include "invoice_scenario.h"

#include "db.h"
#include "invoice_db.h"
#include "issued_documents.h"
#include "quote_fixtures.h"

namespace velmor::test {

BilledQuote billedQuote()
{
    BilledQuote billed;
    billed.quote
        = storedQuote(QStringLiteral("DEV-2026-0007"),
                      {line(QStringLiteral("Câble 2,5 mm²"), 4, 125),
                       line(QStringLiteral("Disjoncteur 16 A"), 10, 50)},
                      QStringLiteral("Jean Dupont"), QStringLiteral("Rénovation électrique"));
    billed.quote.clientAddress = QStringLiteral("45, rue de la Paix");
    billed.quote.laborValue = 10;
    billed.quote.taxPercent = 16;
    AppDb::instance().saveQuote(billed.quote);
    // The deposit is issued before the balance is drafted, as the balance is what the deposit
    // leaves: 30 % of 1 276,00 is 382,80, and 893,20 remains.
    billed.deposit = issuedDraft(InvoiceDb::depositFrom(billed.quote, AmountMode::percent, 30));
    billed.balance = issuedDraft(InvoiceDb::draftFrom(billed.quote, InvoiceKind::balance));
    return billed;
}

Payment storedPayment(qint64 invoiceId, double amount, const QDate &date, PaymentMethod method,
                      const QString &reference)
{
    Payment payment;
    payment.invoiceId = invoiceId;
    payment.amount = amount;
    payment.date = date;
    payment.method = method;
    payment.reference = reference;
    InvoiceDb::instance().addPayment(payment);
    return payment;
}

} // namespace velmor::test
