#pragma once

#include "db.h"
#include "main.h"
#include "paged_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace velmor {

// The rows of the quote list: the stored quotes that match the search, newest
// first, each with the total of its stored lines, read a page at a time as
// the person scrolls. The texts are made when a row is drawn.
class VELMOR_APP_EXPORT QuoteListModel : public PagedRowsModel<QuoteWithTotal>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by QuotesController")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        TotalRole,
        StatusRole, // the stored name, which the view colours
        StatusLabelRole,
    };

    using PagedRowsModel::PagedRowsModel;

    // Reads the first page of the quotes that match `search` (every quote
    // when empty), searched as the store searches them.
    void load(const QString &search);
    const Quote &quoteAt(int row) const { return rowAt(row).first; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<QuoteWithTotal> fetchAfter(const QuoteWithTotal *last, int limit) override;

private:
    QString m_search;
};

} // namespace velmor
