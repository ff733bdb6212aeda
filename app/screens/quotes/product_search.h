#pragma once

#include "db.h"
#include "main.h"
#include "models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringMatcher>

namespace velmor {

// The articles a quote line can be taken from, with their names and references
// folded once (foldedText): the searches run on every keystroke over the whole
// catalogue, and folding tens of thousands of texts each time would show.
class VELMOR_APP_EXPORT ProductCatalog
{
public:
    void setProducts(QList<Product> products);

    const QList<Product> &products() const { return m_products; }
    qsizetype size() const { return m_products.size(); }
    const Product &at(qsizetype index) const { return m_products.at(index); }

    // Whether the article's name or reference, folded, holds the text
    // `needle` was built from (a folded search).
    bool matches(qsizetype index, const QStringMatcher &needle) const;

private:
    QList<Product> m_products;
    QStringList m_foldedNames;
    QStringList m_foldedReferences;
};

// Every article, the user's own and the maker's, in the store's order, read
// with `reader` and folded on the reader's thread. Throws DbError.
VELMOR_APP_EXPORT ProductCatalog readCatalog(RowReader &reader);

// The name, then " (reference)" when there is one: what a quote line says of
// the article it was taken from.
VELMOR_APP_EXPORT QString designationOf(const Product &product);

} // namespace velmor
