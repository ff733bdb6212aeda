/*
 * Keeps the texts typed in the totals panel and the shared quote in step. A setter takes a new
 * text or mode, readFields() parses all four texts into the quote, and signals tell the view and
 * the owner. The quote computes the amounts and this class only formats them. amountsChanged comes
 * from refresh() alone, so a change that moves the amounts has to be followed by a call to it.
 * Call fill() after each load: the setters read all four texts back, and old ones would overwrite
 * the new quote's values.
 */
#include "quote_totals.h"

#include "format.h"
#include "settings.h"

namespace velmor {

QuoteTotals::QuoteTotals(Quote &quote, const QuoteLinesModel &lines, QObject *parent)
    : QObject(parent)
    , m_quote(quote)
    , m_lines(lines)
{
}

// Does not emit edited(), so loading a quote does not pass for a change made by the person.
void QuoteTotals::fill()
{
    m_laborValue = fieldNum(m_quote.laborValue);
    m_contingencyValue = fieldNum(m_quote.contingencyValue);
    m_discountValue = fieldNum(m_quote.discountValue);
    m_taxPercent = fieldNum(m_quote.taxPercent);
    emit inputsChanged();
    refresh();
}

// Const because it writes to the quote behind the reference, not to this object's own fields. The
// mode of a value decides how its text is parsed, so the modes must be set first.
void QuoteTotals::readFields() const
{
    const auto read = [](double &value, const QString &text, NumberField field) {
        value = parseNum(text, field).value_or(value);
    };
    read(m_quote.laborValue, m_laborValue, numberField(m_quote.laborMode));
    read(m_quote.contingencyValue, m_contingencyValue, numberField(m_quote.contingencyMode));
    read(m_quote.discountValue, m_discountValue, numberField(m_quote.discountMode));
    read(m_quote.taxPercent, m_taxPercent, NumberField::percent);
}

std::optional<QString> QuoteTotals::unreadableField() const
{
    const std::pair<QString, QString> fields[] = {
        {laborError(), QStringLiteral("la main-d’œuvre")},
        {contingencyError(), QStringLiteral("les imprévus")},
        {discountError(), QStringLiteral("la remise")},
        {taxError(), QStringLiteral("la taxe")},
    };
    for (const auto &[error, name] : fields) {
        if (!error.isEmpty())
            return name;
    }
    return std::nullopt;
}

QString QuoteTotals::laborError() const
{
    return numberError(m_laborValue, numberField(m_quote.laborMode));
}

QString QuoteTotals::contingencyError() const
{
    return numberError(m_contingencyValue, numberField(m_quote.contingencyMode));
}

QString QuoteTotals::discountError() const
{
    return numberError(m_discountValue, numberField(m_quote.discountMode));
}

QString QuoteTotals::taxError() const
{
    return numberError(m_taxPercent, NumberField::percent);
}

void QuoteTotals::convertAmounts(const std::function<double(double)> &convert)
{
    readFields();
    const std::pair<AmountMode, QString *> values[] = {
        {m_quote.laborMode, &m_laborValue},
        {m_quote.contingencyMode, &m_contingencyValue},
        {m_quote.discountMode, &m_discountValue},
    };
    // Only readable amounts are converted: with a `convert` that doubles, a labour amount of 100
    // becomes 200, while a discount of 10 percent keeps its text, as does a text that cannot be
    // parsed.
    for (const auto &[mode, text] : values) {
        const std::optional<double> typed = parseNum(*text);
        if (mode == AmountMode::amount && typed)
            *text = fieldNum(convert(*typed));
    }
    // The quote still holds the values from before the conversion; this brings in the new texts.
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
    return shown(m_quote.materials());
}

QString QuoteTotals::labor() const
{
    return shown(m_quote.labor());
}

QString QuoteTotals::contingency() const
{
    return shown(m_quote.contingency());
}

QString QuoteTotals::subtotalLabel() const
{
    return taxed() ? QStringLiteral("Sous-total HT") : QStringLiteral("Sous-total");
}

QString QuoteTotals::subtotal() const
{
    return shown(m_quote.subtotal());
}

QString QuoteTotals::discount() const
{
    const double amount = m_quote.discount();
    // Only a discount above zero gets the minus sign; zero is shown as a plain amount, and an
    // unreadable number as the dash from shown().
    return amount > 0 && readable() ? QStringLiteral("- ") + money(amount) : shown(amount);
}

QString QuoteTotals::taxLabel() const
{
    return Settings::instance().get(QStringLiteral("tax_label"), QStringLiteral("TVA"));
}

QString QuoteTotals::tax() const
{
    return shown(m_quote.tax());
}

QString QuoteTotals::totalLabel() const
{
    return taxed() ? QStringLiteral("TOTAL TTC") : QStringLiteral("TOTAL");
}

QString QuoteTotals::total() const
{
    return shown(m_quote.total());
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
    // `field` is the mode inside the quote, so readFields() already parses by the new one.
    field = chosen;
    readFields(); // "10 %" reads once the mode is a percentage
    emit inputsChanged();
    emit edited();
}

void QuoteTotals::setValue(QString &field, const QString &text)
{
    // A view that writes back the text it was just given stops here, without a second round of
    // signals.
    if (field == text)
        return;
    field = text;
    readFields();
    emit inputsChanged();
    emit edited();
}

QString QuoteTotals::shown(double amount) const
{
    return readable() ? money(amount) : QStringLiteral("—");
}

bool QuoteTotals::readable() const
{
    return !unreadableField() && !m_lines.unreadableField();
}

QString QuoteTotals::money(double amount) const
{
    // The qualified name is needed: inside the class, plain money() finds this one-argument member
    // and hides the free function.
    return velmor::money(amount, m_quote.currency);
}

} // namespace velmor
