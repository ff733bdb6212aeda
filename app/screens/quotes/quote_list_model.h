#pragma once

#include "db.h"
#include "main.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// The rows of the quote list: each stored quote with the total of its stored
// lines, in the order the store gives them. The texts are made when a row is
// drawn, so that a list of thousands of quotes is ready at once.
class VELMOR_APP_EXPORT QuoteListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by QuotesController")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        TotalRole,
        StatusRole, // the stored name, which the view colours
        StatusLabelRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setQuotes(QList<QuoteWithTotal> quotes);
    const Quote &quoteAt(int row) const { return m_quotes.at(row).first; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QuoteWithTotal> m_quotes;
};

} // namespace velmor
