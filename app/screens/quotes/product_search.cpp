#include "product_search.h"

namespace velmor {

void ProductCatalog::setProducts(QList<Product> products)
{
    m_products = std::move(products);
    m_names.clear();
    m_references.clear();
    m_names.reserve(m_products.size());
    m_references.reserve(m_products.size());
    for (const Product &product : std::as_const(m_products)) {
        m_names << product.name.toLower();
        m_references << product.reference.toLower();
    }
}

bool ProductCatalog::matches(qsizetype index, const QStringMatcher &needle) const
{
    return needle.indexIn(m_names.at(index)) >= 0 || needle.indexIn(m_references.at(index)) >= 0;
}

ProductCatalog readCatalog(RowReader &reader)
{
    const SqlStatement everyArticle = AppDb::productsQuery();
    ProductCatalog catalog;
    catalog.setProducts(reader.records<Product>(everyArticle.sql, everyArticle.args));
    return catalog;
}

QString designationOf(const Product &product)
{
    if (product.reference.isEmpty())
        return product.name;
    return product.name + QStringLiteral(" (") + product.reference + QLatin1Char(')');
}

} // namespace velmor
