#pragma once

#include "models_invoice.h"

#include <QList>

namespace velmor::test {

// The invoices of storedInvoiceMix, newest first as the list shows them.
struct InvoiceMix
{
    Quote kasongo; // DEV-2026-0007, 1 276,00 USD, for the client `clientId`
    Quote traore; // DEV-2026-0008, 50 000 CDF, no stored client
    qint64 whole = 0; // FAC-2026-0004 (Traoré, 50 000 CDF, issued 20/04)
    qint64 recent = 0; // FAC-2026-0003 (Kasongo, 1 276,00 USD, issued 20/04)
    qint64 draft = 0; // a balance draft of DEV-2026-0007
    qint64 late = 0; // FAC-2026-0002 (300,00 USD, 100,00 paid, due 04/04)
    qint64 paid = 0; // FAC-2026-0001 (100,00 USD, paid)
};

// With the program's clock at 5 March 2026, two deposits on DEV-2026-0007
// (one paid, one partly paid) and a draft of its balance; then, with the
// clock moved to 20 April 2026 (where it stays), the whole quote invoiced
// again and a CDF quote for another client. What is owed on 20 April: 1 476,00
// USD (200,00 late) and 50 000 CDF.
InvoiceMix storedInvoiceMix(qint64 clientId);

// An issued deposit of `amount` on `quote`, with 30 days to pay.
Invoice issuedDeposit(const Quote &quote, double amount);

} // namespace velmor::test
