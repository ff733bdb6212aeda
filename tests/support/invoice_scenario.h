#pragma once

#include "models_invoice.h"

#include <QDate>
#include <QString>

namespace velmor::test {

// A quote of 1 276,00 USD (1 000,00 of materials, 10 % labour, 16 % tax) for
// Jean Dupont, billed by a deposit of 30 % (382,80) and its balance
// (893,20), both issued on the store's pinned day (FreshStore) with 30 days
// to pay: FAC-AAAA-0001 and FAC-AAAA-0002 on a fresh store.
struct BilledQuote
{
    Quote quote;
    Invoice deposit;
    Invoice balance;
};
BilledQuote billedQuote();

// A payment stored on `invoiceId`, with its id.
Payment storedPayment(qint64 invoiceId, double amount, const QDate &date,
                      PaymentMethod method = PaymentMethod::transfer,
                      const QString &reference = {});

} // namespace velmor::test
