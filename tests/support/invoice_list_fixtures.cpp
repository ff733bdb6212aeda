/*
 * Builds a store with invoices in different states by moving the program's clock between two
 * groups of them. The quotes are stored first, since deposits, balances and whole invoices are all
 * drawn from a quote, and the ids are kept for the tests to find each invoice again.
 */
#include "invoice_list_fixtures.h"

#include "clock.h"
#include "db.h"
#include "invoice_db.h"
#include "issued_documents.h"
#include "quote_fixtures.h"

namespace velmor::test {

namespace {

void pay(qint64 invoiceId, double amount)
{
    Payment payment;
    payment.invoiceId = invoiceId;
    payment.amount = amount;
    payment.date = Clock::now().date();
    InvoiceDb::instance().addPayment(payment);
}

} // namespace

Invoice issuedDeposit(const Quote &quote, double amount)
{
    return issuedDraft(InvoiceDb::depositFrom(quote, AmountMode::amount, amount));
}

InvoiceMix storedInvoiceMix(qint64 clientId)
{
    // Set before anything is issued: 30 days from 5 March end on 4 April, which makes the partly
    // paid deposit late once the clock reads 20 April.
    Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    InvoiceMix mix;
    // 1 000,00 of materials, 10 % labour, 16 % tax: 1 276,00 in all.
    mix.kasongo = storedQuote(QStringLiteral("DEV-2026-0007"),
                              {line(QStringLiteral("Câble"), 4, 125),
                               line(QStringLiteral("Disjoncteur"), 10, 50)},
                              QStringLiteral("Établissements Kasongo"));
    mix.kasongo.clientId = clientId;
    mix.kasongo.laborValue = 10;
    // 4 × 125 + 10 × 50 = 1 000; labour brings it to 1 100, and tax adds 176. The quote was
    // already stored without these, hence the second save.
    mix.kasongo.taxPercent = 16;
    AppDb::instance().saveQuote(mix.kasongo);
    mix.paid = *issuedDeposit(mix.kasongo, 100).id;
    pay(mix.paid, 100);
    mix.late = *issuedDeposit(mix.kasongo, 300).id;
    pay(mix.late, 100);
    Invoice draft = InvoiceDb::draftFrom(mix.kasongo, InvoiceKind::balance);
    InvoiceDb::instance().saveDraft(draft);
    mix.draft = *draft.id;

    Clock::setNowForTesting(QDateTime(QDate(2026, 4, 20), QTime(9, 0)));
    // The same work again, quoted apart: a quote is billed once.
    Quote again = mix.kasongo;
    // Without an id the copy is saved as a quote of its own instead of over the first.
    again.id.reset();
    again.number = QStringLiteral("DEV-2026-0009");
    AppDb::instance().saveQuote(again);
    mix.recent = *issuedDraft(InvoiceDb::draftFrom(again, InvoiceKind::whole)).id;
    mix.traore = storedQuote(QStringLiteral("DEV-2026-0008"), {line(QStringLiteral("Étude"), 1, 50000)},
                             QStringLiteral("Awa Traoré"));
    mix.traore.currency = QStringLiteral("CDF");
    AppDb::instance().saveQuote(mix.traore);
    mix.whole = *issuedDraft(InvoiceDb::draftFrom(mix.traore, InvoiceKind::whole)).id;
    return mix;
}

} // namespace velmor::test
