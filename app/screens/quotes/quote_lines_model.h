#pragma once

#include "main.h"
#include "models.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// The lines of the quote being edited, one row per QuoteItem, with the texts
// of the row's four fields. The texts are the source while the person types
// (a half-typed "2," must stay as typed); each change is read back into the
// line at once, when it can be read: a quantity or a price that cannot
// keeps the line's last value, is marked in its row, and the line's amount
// shows as unknown until it is mended. Rows are inserted and removed, never reset while editing, so
// that a row keeps its fields and its focus while lines come and go around it.
class VELMOR_APP_EXPORT QuoteLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by QuoteEditController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        DesignationRole = Qt::UserRole + 1, // field texts, editable
        QuantityRole,
        UnitRole,
        PriceRole,
        AmountRole, // quantity × unit price in the quote's currency, "—" when unreadable
        QuantityErrorRole, // why the quantity or the price cannot be read, or empty
        PriceErrorRole,
    };
    Q_ENUM(Role)

    // The lines are those of `quote`, which must outlive the model.
    QuoteLinesModel(Quote &quote, QObject *parent = nullptr);

    // Takes the quote's lines afresh (after the quote was loaded).
    void reset();
    void append(const QuoteItem &item);
    void removeAt(int row);
    // Removes every line that is empty (blank designation, no price).
    void removeEmpty();
    // Fills the line from a catalogue article priced `unitPrice` in the quote's
    // currency; a quantity of 0 becomes 1, any other stays.
    void select(int row, const Product &product, double unitPrice);
    // Shows again every unit price that was changed from outside (a currency
    // conversion); the other fields stay as typed.
    void refillPrices();
    // The amounts after a change of the quote's currency.
    void refreshAmounts();

    // The text of one field of `row`.
    QString text(int row, Role role) const;
    // The first quantity or price that cannot be read, named for a message
    // ("le prix de la ligne 3"); none when every line can be read.
    std::optional<QString> unreadableField() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // A field typed into: the text is kept and the whole line is read from the
    // row's four texts.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    // A field of `row` was typed into or the line was filled from an article.
    void edited(int row);
    void designationEdited(int row, const QString &text);

private:
    struct Fields
    {
        QString designation;
        QString quantity;
        QString unit;
        QString price;
    };
    static Fields fieldsOf(const QuoteItem &item);
    static bool readable(const Fields &fields);
    void update(int row);
    void emitChanged(int row, const QList<int> &roles);

    Quote &m_quote;
    QList<Fields> m_fields; // one per line of m_quote.items
};

} // namespace velmor
