/*
 * Creates issued documents and reads or rewrites the counters behind their numbers. Every invoice
 * follows the same path: a quote is stored, a draft is made from it and saved, and the saved draft
 * is issued by its id. The counters travel as text so that a test can set and compare them in one
 * line.
 */
#include "issued_documents.h"

#include "db.h"
#include "invoice_db.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "temp_store.h"

namespace velmor::test {

void ensureLegalMentions()
{
    const QString key = QStringLiteral("company_legal");
    // Mentions a test has set itself are kept.
    if (Settings::instance().get(key).isEmpty())
        Settings::instance().set(
            key,
            QStringLiteral("RCCM CD/KIN/RCCM/24-B-01234 · Id. Nat. 01-83-N12345K · "
                           "N° Impôt A1234567B"));
}

Invoice issuedDraft(Invoice draft)
{
    ensureLegalMentions();
    // Saving comes first because it gives the draft the id that issue() is called with. The draft
    // is a copy, so the caller's own object does not get that id.
    InvoiceDb::instance().saveDraft(draft);
    return InvoiceDb::instance().issue(*draft.id, 30);
}

Invoice storedDraftInvoice()
{
    const Quote quote
        = storedQuote(QStringLiteral("DEV-FACTURE"), {line(QStringLiteral("Prestation"), 1, 100)},
                      QStringLiteral("Client facturé"));
    Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
    InvoiceDb::instance().saveDraft(draft);
    return draft;
}

Invoice issuedInvoice()
{
    ensureLegalMentions();
    return InvoiceDb::instance().issue(*storedDraftInvoice().id, 30);
}

CreditNote issuedCreditNote()
{
    // Drafts have an empty number and are left out, even when their id is lower. With no issued
    // invoice MIN gives NULL, which becomes the id 0.
    const qint64 first
        = TempStore::scalar(QStringLiteral("SELECT MIN(id) FROM invoices WHERE number <> ''"))
              .toLongLong();
    return InvoiceDb::instance().addCreditNote(first, 1, QStringLiteral("Geste commercial"));
}

NumberCounters countersFrom(const QString &text)
{
    NumberCounters counters;
    // "FAC-2026=11" gives the name "FAC-2026" and the value 11. Extra spaces are skipped; a word
    // without "=" becomes a name with the value 0.
    for (const QString &counter : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        counters.insert(counter.section(QLatin1Char('='), 0, 0),
                        counter.section(QLatin1Char('='), 1).toLongLong());
    return counters;
}

QString countersText(const NumberCounters &counters)
{
    QStringList text;
    for (auto counter = counters.begin(); counter != counters.end(); ++counter)
        text << QStringLiteral("%1=%2").arg(counter.key()).arg(counter.value());
    return text.join(QLatin1Char(' '));
}

QString storedCounters()
{
    return countersText(numberCounters(AppDb::instance()));
}

void setStoredCounters(const QString &text)
{
    AppDb &db = AppDb::instance();
    // Deleting and inserting share one transaction, so the store does not stay with its counters
    // half replaced. Empty text leaves the table empty.
    db.transaction([&] {
        db.execute(QStringLiteral("DELETE FROM number_counters"));
        const NumberCounters counters = countersFrom(text);
        for (auto counter = counters.begin(); counter != counters.end(); ++counter)
            db.execute(QStringLiteral("INSERT INTO number_counters (name, value) VALUES (?, ?)"),
                       {counter.key(), counter.value()});
    });
}

} // namespace velmor::test
