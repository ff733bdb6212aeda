#pragma once

#include "db.h"
#include "forms.h"
#include "main.h"
#include "paged_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace velmor {

// The rows of the catalogue: the stored articles of one origin that match the
// search and the category, by category then name, read a page at a time as
// the person scrolls. The texts are made when a row is drawn.
class VELMOR_APP_EXPORT CatalogListModel : public PagedRowsModel<Product>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by CatalogController")

public:
    enum Role {
        NameRole = ProductNameRole,
        SubtitleRole = ProductSubtitleRole,
        PriceRole = ProductPriceRole,
        MakerRole = ProductMakerRole,
    };

    using PagedRowsModel::PagedRowsModel;

    // Reads the first page of the articles of `filter`.
    void load(const ProductFilter &filter);
    const Product &productAt(int row) const { return rowAt(row); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<Product> fetchAfter(const Product *last, int limit) override;

private:
    ProductFilter m_filter;
};

} // namespace velmor
