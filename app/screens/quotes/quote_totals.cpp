#include "quote_totals.h"

#include "format.h"
#include "settings.h"

namespace velmor {

QuoteTotals::QuoteTotals(Quote &quote, QObject *parent)
    : QObject(parent)
    , m_quote(quote)
{
}

void QuoteTotals::fill()
{
    m_laborValue = fieldNum(m_quote.laborValue);
    m_contingencyValue = fieldNum(m_quote.contingencyValue);
    m_discountValue = fieldNum(m_quote.discountValue);
    m_taxPercent = fieldNum(m_quote.taxPercent);
    emit inputsChanged();
    refresh();
}

void QuoteTotals::readFields() const
{
    m_quote.laborValue = parseNum(m_laborValue);
    m_quote.contingencyValue = parseNum(m_contingencyValue);
    m_quote.discountValue = parseNum(m_discountValue);
    m_quote.taxPercent = parseNum(m_taxPercent);
}

void QuoteTotals::convertAmounts(const std::function<double(double)> &convert)
{
    readFields();
    const std::pair<AmountMode, QString *> values[] = {
        {m_quote.laborMode, &m_laborValue},
        {m_quote.contingencyMode, &m_contingencyValue},
        {m_quote.discountMode, &m_discountValue},
    };
    for (const auto &[mode, text] : values) {
        if (mode == AmountMode::amount)
            *text = fieldNum(convert(parseNum(*text)));
    }
    readFields();
    emit inputsChanged();
}

void QuoteTotals::refresh()
{
    emit amountsChanged();
}

void QuoteTotals::setLaborMode(Mode mode)
{
    setMode(m_quote.laborMode, mode);
}

void QuoteTotals::setContingencyMode(Mode mode)
{
    setMode(m_quote.contingencyMode, mode);
}

void QuoteTotals::setDiscountMode(Mode mode)
{
    setMode(m_quote.discountMode, mode);
}

void QuoteTotals::setLaborValue(const QString &text)
{
    setValue(m_laborValue, text);
}

void QuoteTotals::setContingencyValue(const QString &text)
{
    setValue(m_contingencyValue, text);
}

void QuoteTotals::setDiscountValue(const QString &text)
{
    setValue(m_discountValue, text);
}

void QuoteTotals::setTaxPercent(const QString &text)
{
    setValue(m_taxPercent, text);
}

QString QuoteTotals::materials() const
{
    return money(m_quote.materials());
}

QString QuoteTotals::labor() const
{
    return money(m_quote.labor());
}

QString QuoteTotals::contingency() const
{
    return money(m_quote.contingency());
}

QString QuoteTotals::subtotalLabel() const
{
    return taxed() ? QStringLiteral("Sous-total HT") : QStringLiteral("Sous-total");
}

QString QuoteTotals::subtotal() const
{
    return money(m_quote.subtotal());
}

QString QuoteTotals::discount() const
{
    const double amount = m_quote.discount();
    return amount > 0 ? QStringLiteral("- ") + money(amount) : money(amount);
}

QString QuoteTotals::taxLabel() const
{
    return Settings::instance().get(QStringLiteral("tax_label"), QStringLiteral("TVA"));
}

QString QuoteTotals::tax() const
{
    return money(m_quote.tax());
}

QString QuoteTotals::totalLabel() const
{
    return taxed() ? QStringLiteral("TOTAL TTC") : QStringLiteral("TOTAL");
}

QString QuoteTotals::total() const
{
    return money(m_quote.total());
}

QString QuoteTotals::barLabel() const
{
    return taxed() ? QStringLiteral("Total TTC") : QStringLiteral("Total");
}

void QuoteTotals::setMode(AmountMode &field, Mode mode)
{
    const AmountMode chosen = mode == Amount ? AmountMode::amount : AmountMode::percent;
    if (field == chosen)
        return;
    field = chosen;
    emit inputsChanged();
    emit edited();
}

void QuoteTotals::setValue(QString &field, const QString &text)
{
    if (field == text)
        return;
    field = text;
    readFields();
    emit inputsChanged();
    emit edited();
}

QString QuoteTotals::money(double amount) const
{
    return velmor::money(amount, m_quote.currency);
}

} // namespace velmor
