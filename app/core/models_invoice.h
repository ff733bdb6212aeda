#pragma once

#include "models.h"

#include <QDate>

#include <array>

namespace velmor {

// What an invoice bills: the whole quote, a deposit on it, or its balance
// once the deposits already invoiced are deducted.
enum class InvoiceKind { whole, deposit, balance };

// Where an invoice stands, derived from the invoice, its credit notes, its
// payments and the day; never typed, never stored.
enum class InvoiceStatus { draft, issued, partlyPaid, paid, late, cancelled };

enum class PaymentMethod { cash, transfer, mobileMoney, cheque, card };

inline constexpr std::array<PaymentMethod, 5> paymentMethods {
    PaymentMethod::cash, PaymentMethod::transfer, PaymentMethod::mobileMoney,
    PaymentMethod::cheque, PaymentMethod::card};

// "whole", "deposit", "balance"; `whole` for any other text.
VELMOR_APP_EXPORT QString storedName(InvoiceKind kind);
VELMOR_APP_EXPORT InvoiceKind invoiceKindOf(const QString &name);
// "Facture", "Facture d'acompte", "Facture de solde".
VELMOR_APP_EXPORT QString label(InvoiceKind kind);
// "Brouillon", "Émise", "Partiellement payée", "Payée", "En retard", "Annulée".
VELMOR_APP_EXPORT QString label(InvoiceStatus status);
// "cash", "transfer", "mobile_money", "cheque", "card"; `cash` for any other text.
VELMOR_APP_EXPORT QString storedName(PaymentMethod method);
VELMOR_APP_EXPORT PaymentMethod paymentMethodOf(const QString &name);
// "Espèces", "Virement", "Mobile money", "Chèque", "Carte".
VELMOR_APP_EXPORT QString label(PaymentMethod method);

// An invoice. What it bills is kept as a quote (`body`): the client, the
// subject, the lines, the currency and the totals settings copied from the
// quote it comes from, or typed; so that the quote's totals rule, editor
// pieces and documents serve it as they are. body.number is the invoice's
// number (empty while a draft) and body.date its date (the issue date once
// issued).
struct VELMOR_APP_EXPORT Invoice
{
    std::optional<qint64> id; // none until the first save
    InvoiceKind kind = InvoiceKind::whole;
    std::optional<qint64> quoteId;
    QString quoteNumber;
    QDate dueDate; // set when issued
    // On a balance invoice, what the deposit invoices of its quote billed,
    // deducted from its total (fixed when it is issued).
    double deducted = 0;
    Quote body;

    // Throws ColumnMapError on a value of the wrong kind. `body.items`
    // starts empty.
    static Invoice fromMap(const ColumnMap &map);
    // The invoices columns in table order, ending with "updated_at".
    ColumnMap toMap() const;

    bool isDraft() const { return body.number.isEmpty(); }
    // What the invoice asks to be paid: its total less the deposits deducted,
    // rounded to the currency's decimals.
    double amount() const;

    bool operator==(const Invoice &other) const = default;
};

struct VELMOR_APP_EXPORT Payment
{
    std::optional<qint64> id;
    qint64 invoiceId = 0;
    QDate date;
    double amount = 0;
    PaymentMethod method = PaymentMethod::cash;
    QString reference;

    static Payment fromMap(const ColumnMap &map);
    ColumnMap toMap() const; // "id", "invoice_id", "date", "amount", "method", "reference"

    bool operator==(const Payment &other) const = default;
};

// A credit note: all or part of an issued invoice taken back, with its reason.
struct VELMOR_APP_EXPORT CreditNote
{
    std::optional<qint64> id;
    qint64 invoiceId = 0;
    QString number; // AV-AAAA-NNNN
    QDate date;
    double amount = 0;
    QString reason;

    static CreditNote fromMap(const ColumnMap &map);
    ColumnMap toMap() const; // "id", "invoice_id", "number", "date", "amount", "reason"

    bool operator==(const CreditNote &other) const = default;
};

// An invoice with what was taken back and paid on it.
struct VELMOR_APP_EXPORT InvoiceAccount
{
    Invoice invoice; // in a list, without its lines
    double amount = 0; // Invoice::amount(), as stored with the invoice
    double credited = 0;
    double paid = 0;

    // What is still owed, rounded to the currency's decimals; 0 for a draft.
    double remaining() const;
    // Late once `today` is after the due date with something still owed.
    InvoiceStatus status(const QDate &today) const;
};

// What the invoices of one quote come to.
struct VELMOR_APP_EXPORT QuoteBilling
{
    QString currency;
    int invoices = 0; // drafts included
    int wholeOrBalance = 0; // invoices of the whole quote or its balance, drafts included
    int issued = 0;
    double invoiced = 0; // issued, less their credit notes
    double received = 0;
    // What the issued deposit invoices bill, less their credit notes.
    double deposits = 0;
};

} // namespace velmor
