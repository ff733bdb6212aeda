/*
 * Writes a period's invoices, credit notes and payments as one semicolon-separated table for
 * accounting software or a spreadsheet. Each kind of document has a builder that turns it into a
 * Row, whose fields follow the header and whose date, kind and number serve for sorting. The rows
 * are gathered, sorted, quoted and encoded in memory; the reader overload fetches the period
 * first, and writeAccountingCsv() puts the finished bytes on disk. Failures reach the caller as
 * std::runtime_error with a French message.
 */
#include "accounting_export.h"

#include "currencies.h"
#include "format.h"
#include "invoice_db.h"

#include <QSaveFile>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace velmor {

namespace {

// Thirteen columns, in the order the three row builders fill by position. A column added or moved
// here must change in each of them, with an empty QString where a kind has nothing to say.
const QStringList kHeader {
    QStringLiteral("Type"),
    QStringLiteral("Numéro"),
    QStringLiteral("Date"),
    QStringLiteral("Échéance"),
    QStringLiteral("Client"),
    QStringLiteral("Devise"),
    QStringLiteral("Montant HT"),
    QStringLiteral("Taxe"),
    QStringLiteral("Montant TTC"),
    QStringLiteral("Facture"),
    QStringLiteral("Mode de paiement"),
    QStringLiteral("Référence"),
    QStringLiteral("Libellé"),
};

// One row of the export: its fields in the header's order, and what orders it.
struct Row
{
    QDate date;
    int kind = 0; // invoices, then credit notes, then payments on one day
    QString number;
    QStringList fields;
};

// A text a spreadsheet would run as a formula is kept a text by a leading
// apostrophe, which Excel and LibreOffice do not show.
QString guarded(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Only the first character counts: "=1+1" becomes "'=1+1", while "1+1" is left alone. Cells
    // from amount() do not pass through here, so a negative amount stays a number.
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text
                                                                   : text;
}

QString quoted(const QString &field)
{
    static const QString special = QStringLiteral(";\"\r\n");
    // Only a field holding the separator, a quote or a line break needs quotes. Inner quotes are
    // doubled: a;"b" becomes "a;""b""".
    if (std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); }))
        return field;
    // replace() works in place, hence the copy of the const field.
    return QLatin1Char('"') + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// An amount with the currency's decimals, a decimal comma and no grouping.
QString amount(double value, const QString &currency)
{
    const int decimals = currencyOf(currency).decimals;
    const double shown = rounded(decimals, value);
    // Negating a zero, as a credit note without tax does, gives -0.0, which would print with a
    // minus sign. It equals 0, so the test swaps in a plain 0.0. A currency without decimals
    // yields no point to replace.
    return QString::number(shown == 0 ? 0.0 : shown, 'f', decimals)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

QString date(const QDate &day)
{
    return day.isValid() ? fmtDate(day) : QString();
}

Row invoiceRow(const Invoice &invoice)
{
    const Quote &body = invoice.body;
    QString what = label(invoice.kind);
    if (!body.subject.isEmpty())
        what += QStringLiteral(" : ") + body.subject;
    return {body.date.date(),
            0,
            body.number,
            {QStringLiteral("Facture"), guarded(body.number), date(body.date.date()),
             date(invoice.dueDate), guarded(body.clientName), guarded(body.currency),
             amount(invoice.net(), body.currency), amount(invoice.tax(), body.currency),
             amount(invoice.amount(), body.currency), QString(), QString(), QString(),
             guarded(what)}};
}

Row creditNoteRow(const CreditNote &note, const Invoice &invoice)
{
    const QString &currency = invoice.body.currency;
    // Amounts are negated so that a credit note lowers the column totals: net 100 and tax 20 give
    // "-100,00", "-20,00" and "-120,00".
    return {note.date,
            1,
            note.number,
            {QStringLiteral("Avoir"), guarded(note.number), date(note.date), QString(),
             guarded(invoice.body.clientName), guarded(currency), amount(-note.net(), currency),
             amount(-note.tax, currency), amount(-note.amount, currency),
             guarded(invoice.body.number), QString(), QString(), guarded(note.reason)}};
}

Row paymentRow(const Payment &payment, const Invoice &invoice)
{
    const QString &currency = invoice.body.currency;
    // Sorted under the invoice's number, not the payment's own, which keeps one invoice's payments
    // of a day together.
    return {payment.date,
            2,
            invoice.body.number,
            {payment.isRefund() ? QStringLiteral("Remboursement") : QStringLiteral("Paiement"),
             guarded(payment.number), date(payment.date), QString(),
             guarded(invoice.body.clientName), guarded(currency), QString(), QString(),
             amount(payment.amount, currency), guarded(invoice.body.number), label(payment.method),
             guarded(payment.reference), QString()}};
}

QString line(const QStringList &fields)
{
    QStringList cells;
    for (const QString &field : fields)
        cells << quoted(field);
    // The separator is the semicolon because the comma already marks decimals in the amounts.
    return cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

} // namespace

QByteArray accountingCsv(const InvoicePeriod &period)
{
    QList<Row> rows;
    for (const Invoice &invoice : period.issued)
        rows << invoiceRow(invoice);
    for (const CreditNote &note : period.creditNotes)
        rows << creditNoteRow(note, period.invoices.value(note.invoiceId));
    for (const Payment &payment : period.payments)
        rows << paymentRow(payment, period.invoices.value(payment.invoiceId));
    // Stable: payments of one invoice on one day stay in the order recorded.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        // Date decides first, then kind, then number: an invoice and its payment of the same day
        // come out in that order. Numbers compare as text, so "10" comes before "9".
        return std::tie(a.date, a.kind, a.number) < std::tie(b.date, b.kind, b.number);
    });
    QString text = line(kHeader);
    for (const Row &row : rows)
        text += line(row.fields);
    // The UTF-8 byte order mark lets Excel recognise the encoding, without which accented letters
    // may come out garbled.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray accountingCsv(RowReader &reader, const QDate &from, const QDate &to)
{
    // Equal dates are accepted and make a period of one day.
    if (from > to)
        throw std::runtime_error(
            QStringLiteral("La date de début est après la date de fin.").toStdString());
    return accountingCsv(InvoiceDb::period(reader, from, to));
}

void writeAccountingCsv(RowReader &reader, const QString &path, const QDate &from, const QDate &to)
{
    // Built before the file is opened, so a refused period or a failed read leaves the disk
    // untouched.
    const QByteArray bytes = accountingCsv(reader, from, to);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // existing export survives a failed or short write. The tests run in order and stop at the
    // first failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Impossible d'enregistrer « %1 » : %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

} // namespace velmor
