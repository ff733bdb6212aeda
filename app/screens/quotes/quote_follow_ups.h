#pragma once

#include "main.h"
#include "models.h"
#include "models_invoice.h"
#include "models_site.h"

#include <QString>
#include <qcorotask.h>

namespace velmor {

class QuoteEditController;

// The invoices a quote may still be billed by, in the order offered: none
// once it is billed in full; else a deposit; the whole quote while nothing
// is invoiced for it (drafts included; what credit notes cancelled is not);
// its balance once deposits were issued and neither the whole quote nor its
// balance is invoiced.
VELMOR_APP_EXPORT QList<InvoiceKind> invoiceKindsOffered(const QuoteBilling &billing);

// The job site made from `quote`: named by its subject (else after the
// client, else after the number), planned, starting now, with the quote's
// total as budget in its currency.
VELMOR_APP_EXPORT Site siteFrom(const Quote &quote);

// The order sent to the maker: a greeting with the quote's number, one line
// per line of the quote taken from the maker's catalogue, the client when
// there is one, and the request for availability, price and delivery time.
// Empty when no line comes from the maker's catalogue.
VELMOR_APP_EXPORT QString orderMessage(const Quote &quote);

// What carries the quote of an editor beyond it: a job site made from it (the
// quote becomes accepted, the site's page opens), an order of the maker's
// articles by WhatsApp, the client's signature stored at once, an invoice
// (a deposit, the whole quote or its balance) stored as a draft and opened. Each takes the
// quote as the editor holds it and talks to the person through the editor's Ui.
// Lives as long as its editor.
class QuoteFollowUps
{
public:
    explicit QuoteFollowUps(QuoteEditController &editor)
        : m_editor(editor)
    {
    }

    QCoro::Task<> createSite();
    QCoro::Task<> orderFromMaker();
    QCoro::Task<> clientSign();
    QCoro::Task<> invoice();

private:
    QuoteEditController &m_editor;
};

} // namespace velmor
