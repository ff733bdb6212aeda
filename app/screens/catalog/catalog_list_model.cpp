/*
 * Lists the catalog's products page by page from the database, narrowed by the filter last given
 * to load().
 */
#include "catalog_list_model.h"

#include "forms.h"

namespace velmor {

void CatalogListModel::load(const ProductFilter &filter)
{
    // Stored before reload() because fetchAfter reads it for each page.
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
    // The price text is worked out only when PriceRole is asked for.
    return productRoleData(product, role, role == PriceRole ? unitPriceOf(product) : QString());
}

QHash<int, QByteArray> CatalogListModel::roleNames() const
{
    return productRoleNames();
}

} // namespace velmor
