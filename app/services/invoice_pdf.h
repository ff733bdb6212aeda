#pragma once

#include "main.h"
#include "models_invoice.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The invoice documents: the invoice itself ("FACTURE", "FACTURE
// D'ACOMPTE"), the credit note ("AVOIR") and the receipt of one payment
// ("REÇU"), in the letterhead, colours, faces, signature boxes and footer of
// the quote documents (PdfService). Built from the settings store and the
// records given; only invoiceDocument() reads the store.
namespace velmor {

// Everything an invoice document shows: the invoice with what was credited
// and paid on it, the deposits its balance deducts, its payments and its
// credit notes, oldest first.
struct InvoiceDocument
{
    InvoiceAccount account;
    QList<Deduction> deposits;
    QList<Payment> payments;
    QList<CreditNote> creditNotes;
};

// What stands in for the number of an invoice not yet issued.
VELMOR_APP_EXPORT QString draftNumberText();

// The invoice as "FACTURE" (a whole or balance invoice) or "FACTURE
// D'ACOMPTE": its lines and totals by the quote's totals rule, the deposits
// deducted, the payments and credit notes, what remains to pay, the payment
// terms. A draft shows draftNumberText() for its number. Throws
// pdf::LayoutError when a block that cannot break is taller than a page.
VELMOR_APP_EXPORT QByteArray invoicePdf(const InvoiceDocument &document);
// "AVOIR": the credit note, the invoice it corrects, its reason and amount.
VELMOR_APP_EXPORT QByteArray creditNotePdf(const InvoiceAccount &invoice, const CreditNote &note);
// "REÇU": the payment, the invoice it pays and what remains after it.
// `invoice` is the account as it stood once the payment was made: its paid
// and credited amounts count the payment and what came before it
// (accountAfter()); what remains is the account's remaining().
VELMOR_APP_EXPORT QByteArray receiptPdf(const InvoiceAccount &invoice, const Payment &payment);

// The document's account as it stood right after `payment`: the payments up
// to it in their order (date, then as recorded) and the credit notes dated
// on or before it. For a receipt printed again later.
VELMOR_APP_EXPORT InvoiceAccount accountAfter(const InvoiceDocument &document,
                                              const Payment &payment);

// Facture_FAC-2026-0001_Jean_Dupont.pdf; a deposit or balance invoice is
// named by its kind (Facture_d_acompte_…, Facture_de_solde_…), a draft
// Facture_BROUILLON_….
VELMOR_APP_EXPORT QString invoiceFileName(const Invoice &invoice);
// Avoir_AV-2026-0001_Jean_Dupont.pdf.
VELMOR_APP_EXPORT QString creditNoteFileName(const Invoice &invoice, const CreditNote &note);
// Recu_FAC-2026-0001_2026-03-05_Jean_Dupont.pdf: the invoice and the
// payment's date.
VELMOR_APP_EXPORT QString receiptFileName(const Invoice &invoice, const Payment &payment);

// The invoice `invoiceId` with all its document shows, read from the store.
// A draft balance invoice deducts the deposits issued so far, as issuing it
// would; an issued one the deposits it deducted when it was issued. Throws
// InvoiceRefused when the invoice no longer exists, DbError when the store
// cannot be read.
VELMOR_APP_EXPORT InvoiceDocument invoiceDocument(qint64 invoiceId);

} // namespace velmor
