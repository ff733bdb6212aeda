#pragma once

#include "issued_numbers.h"
#include "models_invoice.h"

#include <QString>

namespace velmor::test {

// The seller's legal mentions, which an invoice needs to be issued, set on
// the open store unless it has some.
void ensureLegalMentions();
// The draft stored, then issued with 30 days to pay, legal mentions ensured.
Invoice issuedDraft(Invoice draft);

// Documents that take numbers, for the tests of numbering, on the open store
// and the program's clock: each invoice bills a quote of its own (one line of
// 100,00) and is issued with 30 days to pay.
Invoice issuedInvoice();
// A credit note of 1,00 on the first issued invoice of the store.
CreditNote issuedCreditNote();
// A draft invoice, stored without a number.
Invoice storedDraftInvoice();

// Number counters written as "FAC-2026=11 AV-2026=2", and back, by name.
NumberCounters countersFrom(const QString &text);
QString countersText(const NumberCounters &counters);
// The counters of the open store, as text.
QString storedCounters();
// The counters of the open store become exactly those of `text`.
void setStoredCounters(const QString &text);

} // namespace velmor::test
