/*
 * Shows the lines of a quote as editable texts and keeps texts and quote in step. m_fields mirrors
 * m_quote.items index by index, so whatever adds or removes a line changes both between the same
 * begin and end calls. Typing flows from setData through update into the QuoteItem; the other way,
 * fieldsOf turns an item into texts on reset, append and select. A number that cannot be read
 * stays as text in its row while the item keeps its last good value, and unreadableField finds it.
 */
#include "quote_lines_model.h"

#include "format.h"
#include "product_search.h"

namespace velmor {

QuoteLinesModel::QuoteLinesModel(Quote &quote, QObject *parent)
    : QAbstractListModel(parent)
    , m_quote(quote)
{
    // The base class's row signals do not notify the count property, so the three that can change
    // it are passed on.
    connect(this, &QAbstractItemModel::rowsInserted, this, &QuoteLinesModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &QuoteLinesModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &QuoteLinesModel::countChanged);
}

QuoteLinesModel::Fields QuoteLinesModel::fieldsOf(const QuoteItem &item)
{
    return {item.designation, qty(item.qty), item.unit, fieldNum(item.unitPrice)};
}

void QuoteLinesModel::reset()
{
    beginResetModel();
    m_fields.clear();
    m_fields.reserve(m_quote.items.size());
    // as_const keeps the loop from detaching the shared list, which would copy it for nothing.
    for (const QuoteItem &item : std::as_const(m_quote.items))
        m_fields << fieldsOf(item);
    endResetModel();
}

void QuoteLinesModel::append(const QuoteItem &item)
{
    // The new row's index is the count before the insertion: with 3 lines it is 3. It must be
    // announced before either list grows.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_quote.items << item;
    m_fields << fieldsOf(item);
    endInsertRows();
}

// The row must exist; neither list is checked here.
void QuoteLinesModel::removeAt(int row)
{
    beginRemoveRows({}, row, row);
    m_quote.items.removeAt(row);
    m_fields.removeAt(row);
    endRemoveRows();
}

void QuoteLinesModel::removeEmpty()
{
    // Runs backwards because a removal shifts the later rows down. Going forward with rows 1 and 2
    // empty, removing 1 would move 2 into its place and the loop would step over it.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (m_quote.items.at(row).isEmpty())
            removeAt(row);
    }
}

void QuoteLinesModel::select(int row, const Product &product, double unitPrice)
{
    QuoteItem &item = m_quote.items[row];
    item.designation = designationOf(product);
    item.unit = product.unit;
    item.unitPrice = unitPrice;
    item.productRemoteId = product.remoteId;
    if (item.qty == 0)
        item.qty = 1;
    // Kept aside because fieldsOf rewrites all four texts. With a quantity of 3 in the item and
    // "abc" typed, the row would show "3" and the error would vanish unseen; "abc" is put back
    // instead.
    const QString typedQuantity = m_fields.at(row).quantity;
    m_fields[row] = fieldsOf(item);
    if (!parseNum(typedQuantity))
        m_fields[row].quantity = typedQuantity; // still to be mended, never replaced
    emitChanged(row,
                {DesignationRole, QuantityRole, UnitRole, PriceRole, AmountRole, QuantityErrorRole,
                 PriceErrorRole});
    // designationEdited is not emitted, since the designation came from an article and was not
    // typed.
    emit edited(row);
}

void QuoteLinesModel::refillPrices()
{
    for (int row = 0; row < rowCount(); ++row) {
        const double unitPrice = m_quote.items.at(row).unitPrice;
        // A text that already reads as this price stays as typed. One that cannot be read gives
        // none, which differs from any number, so it is replaced too.
        if (parseNum(m_fields.at(row).price) != unitPrice) {
            m_fields[row].price = fieldNum(unitPrice);
            emitChanged(row, {PriceRole, AmountRole, PriceErrorRole});
        }
    }
}

void QuoteLinesModel::refreshAmounts()
{
    // Without rows there is no valid index to announce. Only the amount is named, so the typed
    // fields are left alone.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {AmountRole});
}

QString QuoteLinesModel::text(int row, Role role) const
{
    const Fields &fields = m_fields.at(row);
    switch (role) {
    case DesignationRole:
        return fields.designation;
    case QuantityRole:
        return fields.quantity;
    case UnitRole:
        return fields.unit;
    case PriceRole:
        return fields.price;
    case AmountRole:
        // The item still holds its last good numbers when a text is unreadable, so the amount is
        // withheld rather than computed from values that are not on screen.
        return readable(fields) ? money(m_quote.lineAmount(m_quote.items.at(row)), m_quote.currency)
                                : QStringLiteral("—");
    case QuantityErrorRole:
        return numberError(fields.quantity);
    case PriceErrorRole:
        return numberError(fields.price);
    }
    return {};
}

std::optional<QString> QuoteLinesModel::unreadableField() const
{
    // Rows are searched from the top, quantity before price, and counted from 1 in the message:
    // index 2 is "ligne 3".
    for (qsizetype row = 0; row < m_fields.size(); ++row) {
        const Fields &fields = m_fields.at(row);
        const QString line = QStringLiteral(" de la ligne ") + QString::number(row + 1);
        if (!parseNum(fields.quantity))
            return QStringLiteral("la quantité") + line;
        if (!parseNum(fields.price))
            return QStringLiteral("le prix") + line;
    }
    return std::nullopt;
}

bool QuoteLinesModel::readable(const Fields &fields)
{
    // This tests whether a number was read, not its value, so 0 counts as readable.
    return parseNum(fields.quantity) && parseNum(fields.price);
}

int QuoteLinesModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant QuoteLinesModel::data(const QModelIndex &index, int role) const
{
    // The range test relies on the roles being consecutive, from DesignationRole to
    // PriceErrorRole. A role added outside these ends would come back empty.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role < DesignationRole || role > PriceErrorRole)
        return {};
    return text(index.row(), Role(role));
}

bool QuoteLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int row = index.row();
    Fields &fields = m_fields[row];
    const QString text = value.toString();
    switch (role) {
    case DesignationRole:
        fields.designation = text;
        break;
    case QuantityRole:
        fields.quantity = text;
        break;
    case UnitRole:
        fields.unit = text;
        break;
    case PriceRole:
        fields.price = text;
        break;
    default:
        // The amount and the errors are derived, so writing to them is refused before anything
        // changes.
        return false;
    }
    // The item is updated before any signal, so whoever reads the row in answer gets the new
    // amount and errors.
    update(row);
    // The text is announced too, so that the row's copy of it stays the typed
    // one and a later refill to a text equal to an earlier one is not lost.
    emitChanged(row, {role, AmountRole, QuantityErrorRole, PriceErrorRole});
    if (role == DesignationRole)
        emit designationEdited(row, text);
    emit edited(row);
    return true;
}

Qt::ItemFlags QuoteLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractListModel::flags(index);
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> QuoteLinesModel::roleNames() const
{
    // The view reaches the fields by these names, so renaming one means changing the view with it.
    return {{DesignationRole, "designation"},
            {QuantityRole, "quantity"},
            {UnitRole, "unit"},
            {PriceRole, "price"},
            {AmountRole, "amount"},
            {QuantityErrorRole, "quantityError"},
            {PriceErrorRole, "priceError"}};
}

void QuoteLinesModel::update(int row)
{
    const Fields &fields = m_fields.at(row);
    QuoteItem &item = m_quote.items[row];
    item.designation = fields.designation;
    // An unreadable quantity or price keeps the item's value: "abc" over a quantity of 3 leaves 3.
    item.qty = parseNum(fields.quantity).value_or(item.qty);
    // Only the item gets the trimmed unit; the field keeps its spaces, so typing is not disturbed.
    item.unit = fields.unit.trimmed();
    item.unitPrice = parseNum(fields.price).value_or(item.unitPrice);
}

void QuoteLinesModel::emitChanged(int row, const QList<int> &roles)
{
    emit dataChanged(index(row), index(row), roles);
}

} // namespace velmor
