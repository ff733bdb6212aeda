#include "catalog_list_model.h"

#include "forms.h"

namespace velmor {

void CatalogListModel::load(const ProductFilter &filter)
{
    m_filter = filter;
    reload();
}

QList<Product> CatalogListModel::fetchAfter(const Product *last, int limit)
{
    return AppDb::instance().productsPage(m_filter, last, limit);
}

QVariant CatalogListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Product &product = rowAt(index.row());
    switch (role) {
    case NameRole:
        return product.name;
    case SubtitleRole:
        return subtitleOf(product);
    case PriceRole:
        return unitPriceOf(product);
    case MakerRole:
        return product.remoteId.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogListModel::roleNames() const
{
    return {
        {NameRole, "name"}, {SubtitleRole, "subtitle"}, {PriceRole, "price"}, {MakerRole, "maker"}};
}

} // namespace velmor
