#pragma once

#include "main.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The export for the accountant: the invoices issued, the credit notes made
// and the payments received in a period, one row each, as a CSV file that
// Excel and LibreOffice open as it is in a French setting: UTF-8 with a byte
// order mark, ";" between fields, a decimal comma and no grouping in
// amounts, dates as DD/MM/YYYY, CRLF line ends, a field quoted when it holds
// ";", '"' or a line break. A text that a spreadsheet would take for a
// formula (starting with =, +, -, @, a tab or a carriage return) is written
// after an apostrophe, so that it stays a text.
//
// Columns: Type (Facture, Avoir, Paiement), Numéro, Date, Échéance, Client,
// Devise, Montant HT, Taxe, Montant TTC, Facture (the invoice of a credit
// note or payment), Mode de paiement, Référence, Libellé (the invoice's kind
// and subject, the credit note's reason). A credit note's amount is negative,
// so that the invoices and credit notes of a period add up to what was
// billed; a payment's is what was received.
namespace velmor {

class RowReader;
struct InvoicePeriod;

// The CSV bytes of `period`, rows by date, then invoices, credit notes and
// payments, then number.
VELMOR_APP_EXPORT QByteArray accountingCsv(const InvoicePeriod &period);
// The CSV bytes of the period from `from` to `to`, both days included, read
// with `reader`. Throws std::runtime_error with the sentence for the person
// when `from` is after `to`.
VELMOR_APP_EXPORT QByteArray accountingCsv(RowReader &reader, const QDate &from, const QDate &to);

// Writes accountingCsv() of the period to `path`, whole or not at all (an
// existing file is replaced only once the new one is written). Throws
// std::runtime_error with the sentence for the person as accountingCsv()
// does and when the file cannot be written, DbError when the store cannot be
// read.
VELMOR_APP_EXPORT void writeAccountingCsv(RowReader &reader, const QString &path, const QDate &from,
                                          const QDate &to);

} // namespace velmor
