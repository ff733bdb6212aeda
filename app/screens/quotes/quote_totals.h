#pragma once

#include "main.h"
#include "models.h"
#include "quote_lines_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace velmor {

// The totals panel of the quote being edited: how the total is built, and the
// inputs of labour, contingencies, discount and tax. The modes live in the
// quote; the four values are the texts of their fields, read into the quote
// after every change so that every amount follows the typing. While a value
// or a line cannot be read, its field says so and every amount shows "—":
// a total is never made of a number the person cannot see.
class VELMOR_APP_EXPORT QuoteTotals : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by QuoteEditController")

    Q_PROPERTY(Mode laborMode READ laborMode WRITE setLaborMode NOTIFY inputsChanged)
    Q_PROPERTY(
        Mode contingencyMode READ contingencyMode WRITE setContingencyMode NOTIFY inputsChanged)
    Q_PROPERTY(Mode discountMode READ discountMode WRITE setDiscountMode NOTIFY inputsChanged)
    Q_PROPERTY(QString laborValue READ laborValue WRITE setLaborValue NOTIFY inputsChanged)
    Q_PROPERTY(QString contingencyValue READ contingencyValue WRITE setContingencyValue NOTIFY
                   inputsChanged)
    Q_PROPERTY(QString discountValue READ discountValue WRITE setDiscountValue NOTIFY inputsChanged)
    Q_PROPERTY(QString taxPercent READ taxPercent WRITE setTaxPercent NOTIFY inputsChanged)
    // Why a value cannot be read, shown under its field; empty when it can.
    Q_PROPERTY(QString laborError READ laborError NOTIFY inputsChanged)
    Q_PROPERTY(QString contingencyError READ contingencyError NOTIFY inputsChanged)
    Q_PROPERTY(QString discountError READ discountError NOTIFY inputsChanged)
    Q_PROPERTY(QString taxError READ taxError NOTIFY inputsChanged)

    Q_PROPERTY(QString currency READ currency NOTIFY amountsChanged)
    Q_PROPERTY(QString materials READ materials NOTIFY amountsChanged)
    Q_PROPERTY(QString labor READ labor NOTIFY amountsChanged)
    Q_PROPERTY(QString contingency READ contingency NOTIFY amountsChanged)
    Q_PROPERTY(QString subtotalLabel READ subtotalLabel NOTIFY amountsChanged)
    Q_PROPERTY(QString subtotal READ subtotal NOTIFY amountsChanged)
    Q_PROPERTY(QString discount READ discount NOTIFY amountsChanged)
    Q_PROPERTY(QString taxLabel READ taxLabel NOTIFY amountsChanged)
    Q_PROPERTY(QString tax READ tax NOTIFY amountsChanged)
    Q_PROPERTY(QString totalLabel READ totalLabel NOTIFY amountsChanged)
    Q_PROPERTY(QString total READ total NOTIFY amountsChanged)
    // The label of the total in the editor's bottom bar.
    Q_PROPERTY(QString barLabel READ barLabel NOTIFY amountsChanged)

public:
    // The two segments of an adjustable line, in their order.
    enum Mode { Percent, Amount };
    Q_ENUM(Mode)

    // The totals of `quote` and its `lines`, which must outlive this object.
    QuoteTotals(Quote &quote, const QuoteLinesModel &lines, QObject *parent = nullptr);

    // Fills the four value fields from the quote (after it was loaded).
    void fill();
    // Reads the four value fields into the quote; a field that cannot be read
    // leaves its value as it was.
    void readFields() const;
    // The first value that cannot be read, named for a message ("la remise");
    // none when all four can.
    std::optional<QString> unreadableField() const;
    // Converts the values given as amounts (labour, contingencies, discount, in
    // that order) and writes them back into their fields; percentages stay.
    void convertAmounts(const std::function<double(double)> &convert);
    // Announces new amounts (the lines, the currency or a value changed).
    void refresh();

    Mode laborMode() const { return modeOf(m_quote.laborMode); }
    Mode contingencyMode() const { return modeOf(m_quote.contingencyMode); }
    Mode discountMode() const { return modeOf(m_quote.discountMode); }
    QString laborValue() const { return m_laborValue; }
    QString contingencyValue() const { return m_contingencyValue; }
    QString discountValue() const { return m_discountValue; }
    QString taxPercent() const { return m_taxPercent; }
    QString laborError() const;
    QString contingencyError() const;
    QString discountError() const;
    QString taxError() const;
    // Choosing a segment keeps the number in the field: 10 % becomes 10 of the
    // currency, and back.
    void setLaborMode(Mode mode);
    void setContingencyMode(Mode mode);
    void setDiscountMode(Mode mode);
    void setLaborValue(const QString &text);
    void setContingencyValue(const QString &text);
    void setDiscountValue(const QString &text);
    void setTaxPercent(const QString &text);

    QString currency() const { return m_quote.currency; }
    QString materials() const;
    QString labor() const;
    QString contingency() const;
    QString subtotalLabel() const;
    QString subtotal() const;
    QString discount() const;
    QString taxLabel() const;
    QString tax() const;
    QString totalLabel() const;
    QString total() const;
    QString barLabel() const;

signals:
    // A value or a mode was changed by the person.
    void edited();
    void inputsChanged();
    void amountsChanged();

private:
    static Mode modeOf(AmountMode mode) { return mode == AmountMode::amount ? Amount : Percent; }
    void setMode(AmountMode &field, Mode mode);
    void setValue(QString &field, const QString &text);
    bool taxed() const { return m_quote.taxPercent > 0; }
    QString money(double amount) const;
    // What a total shows: its amount, or "—" while a number cannot be read.
    QString shown(double amount) const;
    bool readable() const;

    Quote &m_quote;
    const QuoteLinesModel &m_lines;
    QString m_laborValue;
    QString m_contingencyValue;
    QString m_discountValue;
    QString m_taxPercent;
};

} // namespace velmor
