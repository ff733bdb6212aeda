/*
 * Lays out the invoice, credit note and receipt as trees of PDF nodes and returns their rendered
 * bytes. invoicePdf(), creditNotePdf() and receiptPdf() each make an info column and a content
 * list of their own, then hand both to document(), which adds the frame they share and renders it.
 * invoiceDocument() comes first, as it gathers the records from the store. To print a receipt
 * again, its result goes through accountAfter() and from there to receiptPdf(), so that later
 * payments stay out of the sums.
 */
#include "invoice_pdf.h"

#include "format.h"
#include "invoice_db.h"
#include "pdf_service.h"
#include "settings.h"

#include <utility>

namespace velmor {

using namespace pdf;

namespace {

const QString kCompanySignature = QStringLiteral("Pour l'entreprise");

// The payment terms in days a draft will be issued with: 30 unless set.
int paymentDays()
{
    const QString days = PdfService::setting(QStringLiteral("payment_days"));
    // Text that parseCount() cannot read gives 30, as a blank setting does. A count of 0 is kept:
    // the draft then falls due on its issue date and terms() prints payment on receipt.
    return days.trimmed().isEmpty() ? 30 : parseCount(days).value_or(30);
}

QString numberOf(const Invoice &invoice)
{
    return invoice.isDraft() ? draftNumberText() : invoice.body.number;
}

QString dateText(const QDate &date)
{
    // An invalid date prints as a dash, so callers pass dates on without checking them first, the
    // due date of an undated draft included.
    return date.isValid() ? fmtDate(date) : QStringLiteral("–");
}

QString minus(double value, const QString &currency)
{
    // The sign is plain text in front of the formatted amount, so `value` is the size of the
    // deduction: 40 credited is passed as 40, not -40.
    return QStringLiteral("- ") + money(value, currency);
}

NodePtr section(const QString &title, const NodePtr &content)
{
    // The closing gap belongs to the section, so a section left out for lack of rows leaves no
    // empty space and callers add no gap between two of them.
    return column({Item {PdfService::sectionLabel(title, 9), {}, true}, Item {gap(4), {}, true},
                   Item {content}, Item {gap(10)}});
}

NodePtr paragraph(const QString &title, const QString &text)
{
    // pdf:: is needed here: the parameter `text` hides the function of that name that the using
    // directive brings in.
    return column({Item {PdfService::sectionLabel(title, 9), {}, true},
                   Item {pdf::text(text, docStyle(9))}, Item {gap(8)}});
}

DocumentInfo infoOf(const QString &title, const QDate &date)
{
    DocumentInfo info {title, PdfService::setting(QStringLiteral("company_name"))};
    if (date.isValid())
        info.created = QDateTime(date, QTime(0, 0));
    return info;
}

// The letterhead, the party box and what follows them, on the documents' page.
QByteArray document(const NodePtr &info, const Quote &billed, const QString &party,
                    const QList<Item> &content, const DocumentInfo &documentInfo)
{
    QList<Item> items {
        {PdfService::letterhead({72, 16, 4}, info, PdfService::page().contentWidth())},
        {gap(14)},
        {PdfService::subjectAndParty(billed, party)},
        {gap(12)},
    };
    items << content;
    items << Item {gap(16)} << Item {PdfService::signatures(kCompanySignature, {}, {})};
    return PdfService::render(column(items), documentInfo);
}

// The invoice laid out as "FACTURE" or "FACTURE D'ACOMPTE".
class InvoiceLayout
{
public:
    explicit InvoiceLayout(const InvoiceDocument &document)
        : m_document(document)
        , m_invoice(document.account.invoice)
        , m_currency(m_invoice.body.currency)
    {
    }

    QString title() const
    {
        return m_invoice.kind == InvoiceKind::deposit ? QStringLiteral("FACTURE D'ACOMPTE")
                                                      : QStringLiteral("FACTURE");
    }

    QByteArray build() const
    {
        // Nothing reads `seller` by name; what counts is its lifetime. It is made from the seller
        // kept with the invoice before the first PdfService call and still exists when document()
        // renders. Moved further down or made an unnamed temporary, it would no longer span those
        // calls.
        const PrintedSeller seller(m_invoice.seller);
        const Quote &body = m_invoice.body;
        const bool deposit = m_invoice.kind == InvoiceKind::deposit;
        QList<Item> content {
            {PdfService::sectionLabel(deposit ? QStringLiteral("ACOMPTE")
                                              : QStringLiteral("MATÉRIELS ET FOURNITURES"),
                                      9),
             {},
             true},
            {gap(4), {}, true},
            {PdfService::lineTable(body, true)},
            {gap(8)},
        };
        // A deposit is one line, a share of the quote's net, and the same
        // share of its tax.
        if (deposit)
            content << Item {PdfService::totalsBlock(depositTotals())};
        else
            content << Item {PdfService::totalsBlock(PdfService::totalLines(body))};
        content << Item {gap(12)};
        if (m_invoice.kind == InvoiceKind::balance && !m_document.deposits.isEmpty())
            content << Item {section(QStringLiteral("ACOMPTES DÉJÀ FACTURÉS"), deposits())};
        if (!m_document.payments.isEmpty())
            content << Item {section(QStringLiteral("PAIEMENTS REÇUS"), payments())};
        if (!m_document.creditNotes.isEmpty())
            content << Item {section(QStringLiteral("AVOIRS"), creditNotes())};
        content << Item {PdfService::totalsBlock(account())} << Item {gap(12)};
        if (!body.notes.isEmpty())
            content << Item {paragraph(QStringLiteral("Observations"), body.notes)};
        content << Item {paragraph(QStringLiteral("Conditions de paiement"), terms())};
        return document(
            info(), body, QStringLiteral("CLIENT"), content,
            infoOf(label(m_invoice.kind) + QLatin1Char(' ') + numberOf(m_invoice), issueDate()));
    }

private:
    QDate issueDate() const { return m_invoice.body.date.date(); }

    QDate dueDate() const
    {
        // An issued invoice keeps the due date stored with it, so a later change of payment_days
        // does not move it. A draft works it out at each printing: dated 1 March with 30 days, it
        // falls due on 31 March.
        return m_invoice.isDraft() ? issueDate().addDays(paymentDays()) : m_invoice.dueDate;
    }

    NodePtr info() const
    {
        QStringList lines {QStringLiteral("Date d'émission : ") + dateText(issueDate()),
                           QStringLiteral("Échéance : ") + dateText(dueDate())};
        if (!m_invoice.quoteNumber.isEmpty())
            lines << QStringLiteral("Devis : ") + m_invoice.quoteNumber;
        lines << QStringLiteral("Devise : ") + m_currency;
        return PdfService::infoColumn(title(), 16, numberOf(m_invoice), lines);
    }

    // Either sign is enough: a rate above 0 shows the tax lines even when the tax comes to 0, and
    // a tax amount shows them even when the rate is 0.
    bool taxed() const { return m_invoice.body.taxPercent > 0 || m_invoice.tax() != 0; }

    QString taxText() const { return PdfService::taxText(m_invoice.body.taxPercent); }

    QList<NodePtr> depositTotals() const
    {
        // Without tax, one line is enough and its label drops TTC.
        if (!taxed())
            return {PdfService::totalLine(QStringLiteral("TOTAL DE L'ACOMPTE"),
                                          money(m_invoice.amount(), m_currency), true)};
        return {PdfService::totalLine(QStringLiteral("Total HT"),
                                      money(m_invoice.net(), m_currency), false, true),
                PdfService::totalLine(taxText(), money(m_invoice.tax(), m_currency)),
                PdfService::totalLine(QStringLiteral("TOTAL DE L'ACOMPTE TTC"),
                                      money(m_invoice.amount(), m_currency), true)};
    }

    NodePtr deposits() const
    {
        QList<QStringList> rows;
        for (const Deduction &deposit : m_document.deposits)
            rows << QStringList {deposit.number, dateText(deposit.date),
                                 money(deposit.net, m_currency), money(deposit.tax, m_currency),
                                 money(deposit.total(), m_currency)};
        return PdfService::textTable({{QStringLiteral("Facture d'acompte"), Extent::share()},
                                      {QStringLiteral("Date"), Extent::fixed(72)},
                                      {QStringLiteral("HT"), Extent::fixed(90), Qt::AlignRight},
                                      {PdfService::taxLabel(), Extent::fixed(80), Qt::AlignRight},
                                      {QStringLiteral("TTC"), Extent::fixed(90), Qt::AlignRight}},
                                     rows);
    }

    NodePtr payments() const
    {
        QList<QStringList> rows;
        for (const Payment &payment : m_document.payments)
            rows << QStringList {dateText(payment.date), payment.methodText(), payment.reference,
                                 money(payment.amount, m_currency)};
        return PdfService::textTable(
            {{QStringLiteral("Date"), Extent::fixed(80)},
             {QStringLiteral("Mode"), Extent::fixed(100)},
             {QStringLiteral("Référence"), Extent::share()},
             {QStringLiteral("Montant"), Extent::fixed(120), Qt::AlignRight}},
            rows);
    }

    NodePtr creditNotes() const
    {
        QList<QStringList> rows;
        for (const CreditNote &note : m_document.creditNotes)
            rows << QStringList {note.number, dateText(note.date), note.reason,
                                 money(note.amount, m_currency)};
        return PdfService::textTable(
            {{QStringLiteral("Avoir"), Extent::fixed(90)},
             {QStringLiteral("Date"), Extent::fixed(80)},
             {QStringLiteral("Motif"), Extent::share()},
             {QStringLiteral("Montant"), Extent::fixed(120), Qt::AlignRight}},
            rows);
    }

    // From the invoice's total to what remains to pay.
    QList<NodePtr> account() const
    {
        const InvoiceAccount &account = m_document.account;
        QList<NodePtr> lines;
        // A quote of 1200 with 360 of deposits gives an invoice amount of 840; after 40 of credit
        // notes and 300 of payments, the last line reads 500. With nothing deducted this first
        // group is skipped, as the totals block above already covers the invoice.
        if (m_invoice.deducted > 0) {
            lines << PdfService::totalLine(QStringLiteral("Total du devis"),
                                           money(m_invoice.body.total(), m_currency))
                  << PdfService::totalLine(QStringLiteral("Acomptes déduits"),
                                           minus(m_invoice.deducted, m_currency))
                  << PdfService::totalLine(QStringLiteral("Montant de la facture"),
                                           money(account.amount, m_currency), false, true);
            // The net and tax of the reduced amount are stated here because the totals block
            // higher up was computed from the whole body, before the deposits came off.
            if (taxed())
                lines << PdfService::totalLine(QStringLiteral("dont HT"),
                                               money(m_invoice.net(), m_currency))
                      << PdfService::totalLine(QStringLiteral("dont ") + taxText(),
                                               money(m_invoice.tax(), m_currency));
        }
        if (account.credited > 0)
            lines << PdfService::totalLine(QStringLiteral("Avoirs"),
                                           minus(account.credited, m_currency));
        if (account.paid > 0)
            lines << PdfService::totalLine(QStringLiteral("Paiements reçus"),
                                           minus(account.paid, m_currency));
        // Differences of doubles leave a residue: 0.3 - 0.1 - 0.2 comes to about -2.8e-17.
        // Rounding to the body's decimals clears it before the amount is printed.
        const double remaining
            = rounded(m_invoice.body.decimals(), account.amount - account.credited - account.paid);
        lines << PdfService::totalLine(QStringLiteral("Reste à payer"),
                                       money(remaining, m_currency), true);
        return lines;
    }

    QString terms() const
    {
        // For an issued invoice the days are counted from its two dates, so the sentence agrees
        // with the printed due date even if the setting has changed since. daysTo() gives 0 when
        // either date is invalid, which leads to the payment on receipt wording, as does a due
        // date before the issue date.
        const int days = m_invoice.isDraft() ? paymentDays() : issueDate().daysTo(dueDate());
        if (days <= 0)
            return QStringLiteral("Paiement comptant, à réception de la facture.");
        return QStringLiteral("Paiement à %1 jours, au plus tard le %2.")
            .arg(days)
            .arg(dateText(dueDate()));
    }

    // Both references point into the caller's document, which has to outlive the layout. The
    // declaration order sets the initialisation order: m_currency is read through m_invoice, which
    // must be bound by then.
    const InvoiceDocument &m_document;
    const Invoice &m_invoice;
    QString m_currency;
};

// Starts the receipt's sums with the invoice amount less its credit notes; receiptPdf() adds the
// payments and the remainder after them. The credit line is left out when nothing was credited.
QList<NodePtr> invoiceAmount(const InvoiceAccount &invoice)
{
    const QString &currency = invoice.invoice.body.currency;
    QList<NodePtr> lines {PdfService::totalLine(QStringLiteral("Montant de la facture"),
                                                money(invoice.amount, currency))};
    if (invoice.credited > 0)
        lines << PdfService::totalLine(QStringLiteral("Avoirs"), minus(invoice.credited, currency));
    return lines;
}

} // namespace

QString draftNumberText()
{
    return QStringLiteral("BROUILLON");
}

QByteArray invoicePdf(const InvoiceDocument &document)
{
    return InvoiceLayout(document).build();
}

QByteArray creditNotePdf(const InvoiceAccount &invoice, const CreditNote &note)
{
    // The seller comes from the note itself, not from the invoice it corrects, and spans the
    // PdfService calls below as in InvoiceLayout::build().
    const PrintedSeller seller(note.seller);
    const Invoice &corrected = invoice.invoice;
    const QString &currency = corrected.body.currency;
    const NodePtr info = PdfService::infoColumn(QStringLiteral("AVOIR"), 16, note.number,
                                                {QStringLiteral("Date : ") + dateText(note.date),
                                                 QStringLiteral("Facture : ") + numberOf(corrected),
                                                 QStringLiteral("Devise : ") + currency});
    const NodePtr corrects
        = PdfService::textTable({{QStringLiteral("Facture corrigée"), Extent::fixed(100)},
                                 {QStringLiteral("Date de la facture"), Extent::fixed(100)},
                                 {QStringLiteral("Motif"), Extent::share()},
                                 {QStringLiteral("Montant"), Extent::fixed(110), Qt::AlignRight}},
                                {{numberOf(corrected), dateText(corrected.body.date.date()),
                                  note.reason, money(note.amount, currency)}});
    QList<NodePtr> amounts {PdfService::totalLine(QStringLiteral("Montant de la facture"),
                                                  money(invoice.amount, currency))};
    // The tax recorded on the note decides, not the invoice's rate: a note without tax gets a
    // single total line, one with tax the net, the tax and a total marked TTC. The invoice's rate
    // serves only for the label.
    if (note.tax != 0)
        amounts << PdfService::totalLine(QStringLiteral("Avoir HT"), money(note.net(), currency))
                << PdfService::totalLine(PdfService::taxText(corrected.body.taxPercent),
                                         money(note.tax, currency));
    amounts << PdfService::totalLine(note.tax != 0 ? QStringLiteral("TOTAL DE L'AVOIR TTC")
                                                   : QStringLiteral("TOTAL DE L'AVOIR"),
                                     money(note.amount, currency), true);
    QList<Item> content {{section(QStringLiteral("OBJET DE L'AVOIR"), corrects)},
                         {PdfService::totalsBlock(amounts)}};
    if (note.refund > 0)
        content << Item {gap(12)}
                << Item {paragraph(
                       QStringLiteral("Remboursement"),
                       QStringLiteral("Ce qui avait été payé au-delà du montant de la facture, "
                                      "%1, est remboursé au client.")
                           .arg(money(note.refund, currency)))};
    return document(info, corrected.body, QStringLiteral("CLIENT"), content,
                    infoOf(QStringLiteral("Avoir ") + note.number, note.date));
}

QByteArray receiptPdf(const InvoiceAccount &invoice, const Payment &payment)
{
    const PrintedSeller seller(payment.seller);
    const Invoice &paid = invoice.invoice;
    const QString &currency = paid.body.currency;
    const NodePtr info = PdfService::infoColumn(QStringLiteral("REÇU"), 16, payment.number,
                                                {QStringLiteral("Date : ") + dateText(payment.date),
                                                 QStringLiteral("Facture : ") + numberOf(paid),
                                                 QStringLiteral("Devise : ") + currency});
    const QString client
        = paid.body.clientName.isEmpty() ? QStringLiteral("notre client") : paid.body.clientName;
    // The three texts go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would search the text already inserted as well, so a client name containing %2 would
    // break the sentence.
    const QString received = QStringLiteral("Nous avons reçu de %1 la somme de %2 au titre de la "
                                            "facture %3.")
                                 .arg(client, money(payment.amount, currency), numberOf(paid));
    const NodePtr payments
        = PdfService::textTable({{QStringLiteral("Date du paiement"), Extent::fixed(96)},
                                 {QStringLiteral("Mode"), Extent::fixed(100)},
                                 {QStringLiteral("Référence"), Extent::share()},
                                 {QStringLiteral("Montant"), Extent::fixed(110), Qt::AlignRight}},
                                {{dateText(payment.date), label(payment.method), payment.reference,
                                  money(payment.amount, currency)}});
    QList<NodePtr> amounts = invoiceAmount(invoice);
    // Rests on invoice.paid counting this payment and none made after it. With an amount of 1000,
    // 100 credited, 500 paid and a payment of 200, the lines read 1000, - 100, - 300, - 200 and
    // 400 left. For a first payment the difference is 0 and the line is left out; rounding keeps a
    // tiny residue from bringing it back.
    const double before = rounded(paid.body.decimals(), invoice.paid - payment.amount);
    if (before > 0)
        amounts << PdfService::totalLine(QStringLiteral("Déjà payé"), minus(before, currency));
    amounts << PdfService::totalLine(QStringLiteral("Ce paiement"), minus(payment.amount, currency),
                                     false, true)
            << PdfService::totalLine(QStringLiteral("Reste à payer"),
                                     money(invoice.remaining(), currency), true);
    return document(
        info, paid.body, QStringLiteral("REÇU DE"),
        {{pdf::text(received, docStyle(10))},
         {gap(10)},
         {section(QStringLiteral("PAIEMENT"), payments)},
         {PdfService::totalsBlock(amounts)}},
        infoOf(QStringLiteral("Reçu ") + numberOf(paid) + QLatin1Char(' ') + dateText(payment.date),
               payment.date));
}

InvoiceAccount accountAfter(const InvoiceDocument &document, const Payment &payment)
{
    // Works on a copy: the invoice and its amount are kept, and only the paid and credited sums
    // are rebuilt from 0, since the copied ones may include later records.
    InvoiceAccount account = document.account;
    // Pairs compare by date first, then by id, and <= lets the payment count itself. With payments
    // 7 and 9 on the same day, the receipt of 7 leaves out 9, while that of 9 counts both. A
    // payment without an id counts as 0, so it comes before the positive ids of its day.
    const auto upTo = [&payment](const Payment &other) {
        return std::pair(other.date, other.id.value_or(0))
            <= std::pair(payment.date, payment.id.value_or(0));
    };
    account.paid = 0;
    for (const Payment &other : document.payments) {
        if (upTo(other))
            account.paid += other.amount;
    }
    account.credited = 0;
    // Credit notes are compared by date alone: one of the same day as the payment is counted,
    // whichever was made first.
    for (const CreditNote &note : document.creditNotes) {
        if (note.date <= payment.date)
            account.credited += note.amount;
    }
    // Rounded once, after adding: 0.1 + 0.2 gives 0.30000000000000004, which becomes 0.3 again
    // before receiptPdf() subtracts from it.
    const int decimals = account.invoice.body.decimals();
    account.paid = rounded(decimals, account.paid);
    account.credited = rounded(decimals, account.credited);
    return account;
}

QString invoiceFileName(const Invoice &invoice)
{
    QString kind = label(invoice.kind);
    // Turns the label into one file name word: "Facture d'acompte" becomes Facture_d_acompte,
    // matching the underscores that join the other parts.
    kind.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('\''), QLatin1Char('_'));
    return PdfService::fileName(kind + QLatin1Char('_') + numberOf(invoice),
                                invoice.body.clientName);
}

QString creditNoteFileName(const Invoice &invoice, const CreditNote &note)
{
    return PdfService::fileName(QStringLiteral("Avoir_") + note.number, invoice.body.clientName);
}

QString receiptFileName(const Invoice &invoice, const Payment &payment)
{
    return PdfService::fileName(
        QStringLiteral("Recu_%1_%2").arg(numberOf(invoice), payment.date.toString(Qt::ISODate)),
        invoice.body.clientName);
}

InvoiceDocument invoiceDocument(qint64 invoiceId)
{
    InvoiceDb &db = InvoiceDb::instance();
    std::optional<InvoiceAccount> account = db.account(invoiceId);
    if (!account)
        throw InvoiceRefused(QStringLiteral("Cette facture n'existe plus."));
    InvoiceDocument document {*account, {}, db.payments(invoiceId), db.creditNotes(invoiceId)};
    // A reference into `document`, so that the deduction made further down changes the invoice
    // that is returned.
    Invoice &invoice = document.account.invoice;
    if (invoice.kind != InvoiceKind::balance)
        return document;
    // Issued before the deposits were kept with it: as they stand.
    if (!invoice.isDraft() && (!invoice.deductions.isEmpty() || !invoice.quoteId)) {
        // The deductions stored with the invoice are used without asking the quote's billing, so a
        // deposit issued later does not appear on it.
        document.deposits = invoice.deductions;
        return document;
    }
    // Reached by a draft, or by an issued invoice with a quote but no stored deductions. The test
    // above has confirmed quoteId only for the issued one; a draft balance invoice must come with
    // it set.
    const QuoteBilling billing = db.billingOf(*invoice.quoteId);
    document.deposits = billing.depositsLeft;
    if (invoice.isDraft()) {
        // The order matters: deduct() changes the invoice, then the account's amount is taken from
        // it again. Without the second step the account would print the amount from before the
        // deduction next to the net and tax from after it.
        InvoiceDb::deduct(invoice, billing.deposits);
        document.account.amount = invoice.amount();
    }
    return document;
}

} // namespace velmor
