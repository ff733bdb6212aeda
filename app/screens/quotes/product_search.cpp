/*
 * Holds the articles beside folded copies of their names and references, so that a search compares
 * ready-made texts.
 */
#include "product_search.h"

#include "text_fold.h"

namespace velmor {

void ProductCatalog::setProducts(QList<Product> products)
{
    m_products = std::move(products);
    m_foldedNames.clear();
    m_foldedReferences.clear();
    m_foldedNames.reserve(m_products.size());
    m_foldedReferences.reserve(m_products.size());
    // The three lists share one index: entry i of each folded list belongs to product i, so they
    // must be rebuilt together.
    for (const Product &product : std::as_const(m_products)) {
        m_foldedNames << foldedText(product.name);
        m_foldedReferences << foldedText(product.reference);
    }
}

bool ProductCatalog::matches(qsizetype index, const QStringMatcher &needle) const
{
    // The two texts are searched separately, so a needle cannot match across the end of a name and
    // the start of a reference.
    return needle.indexIn(m_foldedNames.at(index)) >= 0
        || needle.indexIn(m_foldedReferences.at(index)) >= 0;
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
