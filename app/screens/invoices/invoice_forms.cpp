/*
 * Turns what is typed in the payment, credit note and deposit dialogs into values, and gives the
 * French text that says why an entry is refused. The fields keep the text as typed; errors and
 * results are worked out from it again at each read, so they cannot drift apart. Each accept()
 * repeats the error checks, and only the payment form then copies its fields into a stored record.
 */
#include "invoice_forms.h"

#include "currencies.h"
#include "format.h"

namespace velmor {

QString amountFieldText(double amount, const QString &currency)
{
    return amount == 0 ? QString()
                       : number(currencyOf(currency).decimals, amount).remove(QLatin1Char(' '));
}

QString positiveAmountError(const QString &text)
{
    // A text that cannot be read is reported before its value is judged. Should parseNum still
    // find no number after that, value_or(0) makes it fail the "above 0" test, so an empty error
    // also means that parseNum has a value.
    const QString unreadable = numberError(text);
    if (!unreadable.isEmpty())
        return unreadable;
    return parseNum(text).value_or(0) > 0 ? QString() : QStringLiteral("Montant supérieur à 0");
}

QStringList PaymentForm::methods()
{
    QStringList texts;
    for (PaymentMethod method : paymentMethods)
        texts << label(method);
    return texts;
}

void PaymentForm::setPayment(const QVariant &payment)
{
    m_payment = payment.value<Payment>();
    // A method that is not in the list gives an index one past the end, which accept() brings back
    // to the last method.
    m_methodIndex = int(std::find(paymentMethods.begin(), paymentMethods.end(), m_payment.method)
                        - paymentMethods.begin());
    m_date = m_payment.date.startOfDay();
    m_amount = amountFieldText(m_payment.amount, m_currency);
    m_reference = m_payment.reference;
    emit paymentChanged();
    emit fieldsChanged();
}

void PaymentForm::setCurrency(const QString &currency)
{
    if (m_currency == currency)
        return;
    m_currency = currency;
    // Written again from the stored payment, not from the field, so an amount typed but not yet
    // accepted is replaced. This also lets `payment` and `currency` be set in either order with
    // the same result.
    m_amount = amountFieldText(m_payment.amount, m_currency);
    emit paymentChanged();
    emit fieldsChanged();
}

QString PaymentForm::amountError() const
{
    return positiveAmountError(m_amount);
}

bool PaymentForm::accept()
{
    // Must come before the writes: it keeps a refused payment unchanged, and it guarantees the
    // number that the next line dereferences.
    if (!amountError().isEmpty())
        return false;
    m_payment.amount = *parseNum(m_amount);
    // An index of -1 becomes the first method, and one past the end becomes the last.
    m_payment.method = paymentMethods.at(qBound(0, m_methodIndex, int(paymentMethods.size()) - 1));
    m_payment.date = m_date.date();
    m_payment.reference = m_reference.trimmed();
    emit paymentChanged();
    return true;
}

QString CreditNoteForm::amountError() const
{
    const QString error = positiveAmountError(m_amount);
    if (!error.isEmpty())
        return error;
    const int decimals = currencyOf(m_currency).decimals;
    // The difference is rounded to the currency's decimals so that floating-point noise is not
    // taken for an excess. With two decimals and 100 creditable, 100.004 passes (0.004 rounds to
    // 0) and 100.01 is refused.
    if (rounded(decimals, *parseNum(m_amount) - m_creditable) > 0)
        return QStringLiteral("La facture facture encore ") + money(m_creditable, m_currency);
    return {};
}

QString CreditNoteForm::refundText() const
{
    const double amount = parseNum(m_amount).value_or(0);
    // What stays owed after the credit is m_creditable - amount; whatever was paid beyond that
    // goes back. With 300 creditable, 250 paid and a credit of 150, 150 stays owed and 100 is
    // refunded; with only 100 paid the result is -50 and no text is shown.
    const double refund
        = rounded(currencyOf(m_currency).decimals, m_paid - (m_creditable - amount));
    if (!(refund > 0) || !amountError().isEmpty())
        return {};
    return QStringLiteral("Remboursement au client : ") + money(refund, m_currency);
}

QString CreditNoteForm::reasonError() const
{
    // An empty reason is said once the person tried to save, not before.
    return m_checked && m_reason.trimmed().isEmpty() ? QStringLiteral("Motif obligatoire")
                                                     : QString();
}

// Checks nothing itself: an amount that cannot be read comes out as 0, so the map is meaningful
// only once accept() has returned true.
QVariantMap CreditNoteForm::note() const
{
    const PaymentMethod method
        = paymentMethods.at(qBound(0, m_methodIndex, int(paymentMethods.size()) - 1));
    return {{QStringLiteral("amount"), parseNum(m_amount).value_or(0)},
            {QStringLiteral("reason"), m_reason.trimmed()},
            {QStringLiteral("method"), storedName(method)}};
}

bool CreditNoteForm::accept()
{
    // Set before the return line, because reasonError() stays empty until then and a missing
    // reason would pass. The signal makes the bound error texts be read again.
    m_checked = true;
    emit fieldsChanged();
    return amountError().isEmpty() && reasonError().isEmpty();
}

QString DepositForm::valueError() const
{
    const NumberField field = m_modeIndex == 0 ? NumberField::percent : NumberField::plain;
    const QString unreadable = numberError(m_value, field);
    if (!unreadable.isEmpty())
        return unreadable;
    const double value = parseNum(m_value, field).value_or(0);
    if (!(value > 0))
        return QStringLiteral("Montant supérieur à 0");
    const int decimals = currencyOf(m_currency).decimals;
    // Both modes are brought to an amount before the comparison. 30 percent of a quote of 1000 is
    // 300; with 250 left to bill the excess is 50 and the deposit is refused. deposit() still
    // hands over the 30, not the 300.
    const double amount = rounded(decimals, m_modeIndex == 0 ? m_quoteTotal * value / 100 : value);
    if (rounded(decimals, amount - m_leftToBill) > 0)
        return QStringLiteral("Reste à facturer : ") + money(m_leftToBill, m_currency);
    return {};
}

QVariantMap DepositForm::deposit() const
{
    const AmountMode mode = m_modeIndex == 0 ? AmountMode::percent : AmountMode::amount;
    return {{QStringLiteral("mode"), storedName(mode)},
            {QStringLiteral("value"), parseNum(m_value, numberField(mode)).value_or(0)}};
}

bool DepositForm::accept()
{
    return valueError().isEmpty();
}

} // namespace velmor
