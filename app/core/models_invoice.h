#pragma once

#include "models.h"

#include <QDate>
#include <QMap>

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

// The seller's identity as a document prints it: the company's texts of the
// settings by key (name, slogan, address, phone, e-mail, website, legal
// mentions, footer note, tax label). Kept with an issued document, so that it
// prints again as it printed first; empty on a draft, which prints the
// settings of the day.
using SellerTexts = QMap<QString, QString>;

// Stored as a JSON object; an empty or unreadable text reads as no texts.
VELMOR_APP_EXPORT QString sellerJson(const SellerTexts &seller);
VELMOR_APP_EXPORT SellerTexts sellerFromJson(const QString &json);

// A deposit invoice as a balance invoice deducts it: its number and date,
// and what it billed less its credit notes, before tax and in tax.
struct VELMOR_APP_EXPORT Deduction
{
    QString number;
    QDate date;
    double net = 0;
    double tax = 0;

    double total() const { return net + tax; }
    bool operator==(const Deduction &other) const = default;
};

// Stored as a JSON array of objects.
VELMOR_APP_EXPORT QString deductionsJson(const QList<Deduction> &deductions);
VELMOR_APP_EXPORT QList<Deduction> deductionsFromJson(const QString &json);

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
    // A deposit bills a share of its quote, taxes included: its one line is
    // the share of the quote's net, and this the same share of its tax.
    double depositTax = 0;
    // On a balance invoice, what the deposit invoices of its quote billed
    // (less their credit notes), deducted from its total, and the tax in it;
    // read again each time a draft is saved, fixed when it is issued.
    double deducted = 0;
    double deductedTax = 0;
    // On an issued balance invoice, the deposits it deducted as they stood then.
    QList<Deduction> deductions;
    // Set when issued.
    SellerTexts seller;
    Quote body;

    // Throws ColumnMapError on a value of the wrong kind. `body.items`
    // starts empty.
    static Invoice fromMap(const ColumnMap &map);
    // The invoices columns in table order, ending with "updated_at".
    ColumnMap toMap() const;

    bool isDraft() const { return body.number.isEmpty(); }
    // What the invoice bills before tax, its tax, and what it asks to be
    // paid (their sum): a deposit its share of the quote, any other its
    // lines by the totals rule less the deposits deducted. Each rounded to the
    // currency's decimals; deposits and balance add up to the quote's.
    double net() const;
    double tax() const;
    double amount() const;

    bool operator==(const Invoice &other) const = default;
};

// A payment received on an issued invoice, with the number of its receipt
// (REC-AAAA-NNNN); or, with a negative amount and no number, a refund of what
// a credit note left paid beyond what is owed.
struct VELMOR_APP_EXPORT Payment
{
    std::optional<qint64> id;
    qint64 invoiceId = 0;
    // The receipt's; empty for a refund, and for payments older than
    // receipt numbers.
    QString number;
    QDate date;
    double amount = 0;
    PaymentMethod method = PaymentMethod::cash;
    QString reference;
    SellerTexts seller; // set when recorded

    static Payment fromMap(const ColumnMap &map);
    // "id", "invoice_id", "number", "date", "amount", "method", "reference", "seller"
    ColumnMap toMap() const;

    bool isRefund() const { return amount < 0; }
    // Its method ("Virement"), or "Remboursement (Virement)" for a refund.
    QString methodText() const;

    bool operator==(const Payment &other) const = default;
};

// A credit note: all or part of an issued invoice taken back, with its
// reason, split into net and tax in the proportions of the invoice. What it
// leaves paid beyond what is owed is refunded (a refund payment).
struct VELMOR_APP_EXPORT CreditNote
{
    std::optional<qint64> id;
    qint64 invoiceId = 0;
    QString number; // AV-AAAA-NNNN
    QDate date;
    double amount = 0; // taxes included
    double tax = 0; // the tax in `amount`
    double refund = 0;
    QString reason;
    SellerTexts seller; // set when made

    static CreditNote fromMap(const ColumnMap &map);
    // "id", "invoice_id", "number", "date", "amount", "tax", "refund", "reason", "seller"
    ColumnMap toMap() const;

    double net() const { return amount - tax; }

    bool operator==(const CreditNote &other) const = default;
};

// An invoice with what was taken back and paid on it.
struct VELMOR_APP_EXPORT InvoiceAccount
{
    Invoice invoice; // in a list, without its lines
    double amount = 0; // Invoice::amount(), as stored with the invoice
    double credited = 0;
    double paid = 0; // less the refunds

    // What is still owed, rounded to the currency's decimals; 0 for a draft.
    double remaining() const;
    // Late once `today` is after the due date with something still owed.
    InvoiceStatus status(const QDate &today) const;
};

// What the invoices of one quote come to.
struct VELMOR_APP_EXPORT QuoteBilling
{
    QString currency; // of the issued invoices that still bill something, else of any
    double quoteTotal = 0; // the quote's total, in its own currency
    QString quoteCurrency;
    int drafts = 0;
    // Invoices of the whole quote or its balance: drafts, and issued ones
    // that their credit notes did not cancel.
    int wholeOrBalance = 0;
    int issued = 0;
    double invoiced = 0; // issued, less their credit notes
    double received = 0;
    // What the issued deposit invoices bill, less their credit notes: in
    // all, and each one that still bills something, oldest first (what a
    // balance deducts).
    Deduction deposits;
    QList<Deduction> depositsLeft;

    // What is left to bill of the quote's total: nothing once the issued
    // invoices bill it all (none when they are in another currency than the
    // quote, whose total then says nothing of them).
    std::optional<double> leftToBill() const;
};

} // namespace velmor
