#include "invoice_forms.h"

#include "format.h"

namespace velmor {

QString amountFieldText(double amount)
{
    return amount == 0 ? QString() : number(2, amount).remove(QLatin1Char(' '));
}

QString positiveAmountError(const QString &text)
{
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
    m_methodIndex = int(std::find(paymentMethods.begin(), paymentMethods.end(), m_payment.method)
                        - paymentMethods.begin());
    m_date = m_payment.date.startOfDay();
    m_amount = amountFieldText(m_payment.amount);
    m_reference = m_payment.reference;
    emit paymentChanged();
    emit fieldsChanged();
}

QString PaymentForm::amountError() const
{
    return positiveAmountError(m_amount);
}

bool PaymentForm::accept()
{
    if (!amountError().isEmpty())
        return false;
    m_payment.amount = *parseNum(m_amount);
    m_payment.method = paymentMethods.at(qBound(0, m_methodIndex, int(paymentMethods.size()) - 1));
    m_payment.date = m_date.date();
    m_payment.reference = m_reference.trimmed();
    emit paymentChanged();
    return true;
}

QString CreditNoteForm::amountError() const
{
    return positiveAmountError(m_amount);
}

QString CreditNoteForm::reasonError() const
{
    // An empty reason is said once the person tried to save, not before.
    return m_checked && m_reason.trimmed().isEmpty() ? QStringLiteral("Motif obligatoire")
                                                     : QString();
}

QVariantMap CreditNoteForm::note() const
{
    return {{QStringLiteral("amount"), parseNum(m_amount).value_or(0)},
            {QStringLiteral("reason"), m_reason.trimmed()}};
}

bool CreditNoteForm::accept()
{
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
    if (m_modeIndex == 0 && value > 100)
        return QStringLiteral("100 % au plus");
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
