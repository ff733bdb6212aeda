/*
 * Narrows a catalogue to the rows a search text and a category let through, and keeps a list of
 * ticked articles beside them. The catalogue is read on a worker thread, then moved into the
 * model, after which the filter fills the visible rows. Visible rows and ticks are both stored as
 * catalogue indexes, so filtering again never touches the ticks.
 */
#include "product_picker.h"

#include "db.h"
#include "format.h"
#include "forms.h"
#include "store_reader.h"
#include "text_fold.h"

#include <QPointer>

namespace velmor {

ProductPickerModel::ProductPickerModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_categories(defaultCategories())
{
}

void ProductPickerModel::load()
{
    read();
}

QCoro::Task<> ProductPickerModel::read()
{
    struct Articles
    {
        ProductCatalog catalog;
        QStringList categories;
    };
    // The model can be destroyed while the read is awaited, so no member is touched until this
    // pointer has been checked.
    QPointer self(this);
    Articles articles;
    try {
        articles = co_await readInBackground([](StoreReader &reader) {
            Articles read {readCatalog(reader), {}};
            // The categories are derived here too, so the walk over the whole catalogue stays off
            // the interface thread.
            read.categories = allCategories(read.catalog.products());
            return read;
        });
    } catch (const DbError &) {
        // The picker then offers nothing to tick; the lines can still be typed.
        co_return;
    }
    if (!self)
        co_return;
    m_catalog = std::move(articles.catalog);
    m_categories = std::move(articles.categories);
    m_loaded = true;
    emit categoriesChanged();
    // A search or category set before the articles arrived has only filtered an empty catalogue;
    // this pass applies it to the real one.
    filter();
    emit loaded();
}

void ProductPickerModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    filter();
}

void ProductPickerModel::setCategory(const QString &category)
{
    if (m_category == category)
        return;
    m_category = category;
    emit categoryChanged();
    filter();
}

QString ProductPickerModel::addLabel() const
{
    return QStringLiteral("Ajouter %1 au devis")
        .arg(counted(selectedCount(), QStringLiteral("produit"), QStringLiteral("produits")));
}

void ProductPickerModel::toggle(int row)
{
    if (row < 0 || row >= m_visible.size())
        return;
    // Rows are translated to catalogue indexes: with m_visible holding 4 and 9, row 1 toggles
    // article 9.
    const qsizetype product = m_visible.at(row);
    // removeOne returns false when the article was not ticked, which is the case for adding it.
    // Unticking and ticking again moves an article to the end of the order.
    if (!m_selection.removeOne(product))
        m_selection << product;
    emit dataChanged(index(row), index(row), {SelectedRole});
    emit selectionChanged();
}

QVariant ProductPickerModel::result() const
{
    QList<Product> products;
    for (qsizetype product : m_selection)
        products << m_catalog.at(product);
    return QVariant::fromValue(products);
}

int ProductPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ProductPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype position = m_visible.at(index.row());
    const Product &product = m_catalog.at(position);
    switch (role) {
    case NameRole:
        return product.name;
    case SubtitleRole:
        return subtitleOf(product);
    case PriceRole:
        return unitPriceOf(product);
    case SelectedRole:
        return m_selection.contains(position);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductPickerModel::roleNames() const
{
    return {{NameRole, "name"},
            {SubtitleRole, "subtitle"},
            {PriceRole, "price"},
            {SelectedRole, "selected"}};
}

void ProductPickerModel::filter()
{
    // The search text is taken as typed: blanks count.
    const QString needle = foldedText(m_search);
    const QStringMatcher matcher(needle);
    const int before = rowCount();
    beginResetModel();
    m_visible.clear();
    for (qsizetype i = 0; i < m_catalog.size(); ++i) {
        if ((m_category.isEmpty() || m_catalog.at(i).category == m_category)
            && (needle.isEmpty() || m_catalog.matches(i, matcher)))
            m_visible << i;
    }
    endResetModel();
    // A new filter can show other articles in the same number; the model reset covers that, and
    // countChanged is kept for a different total.
    if (rowCount() != before)
        emit countChanged();
}

} // namespace velmor
