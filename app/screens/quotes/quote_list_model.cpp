#include "quote_list_model.h"

#include "format.h"

namespace velmor {

namespace {

// The client's name, or the number when the quote has no client yet.
QString titleOf(const Quote &quote)
{
    return quote.clientName.isEmpty() ? quote.number : quote.clientName;
}

QString subtitleOf(const Quote &quote)
{
    const QString separator = QStringLiteral(" · ");
    QString text = quote.number + separator + fmtDate(quote.date);
    if (!quote.subject.isEmpty())
        text += separator + quote.subject;
    return text;
}

} // namespace

void QuoteListModel::setQuotes(QList<QuoteWithTotal> quotes)
{
    const int before = rowCount();
    beginResetModel();
    m_quotes = std::move(quotes);
    endResetModel();
    if (rowCount() != before)
        emit countChanged();
}

int QuoteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_quotes.size());
}

QVariant QuoteListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &[quote, total] = m_quotes.at(index.row());
    switch (role) {
    case TitleRole:
        return titleOf(quote);
    case SubtitleRole:
        return subtitleOf(quote);
    case TotalRole:
        return money(total, quote.currency);
    case StatusRole:
        return storedName(quote.status);
    case StatusLabelRole:
        return label(quote.status);
    default:
        return {};
    }
}

QHash<int, QByteArray> QuoteListModel::roleNames() const
{
    return {{TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {TotalRole, "total"},
            {StatusRole, "status"},
            {StatusLabelRole, "statusLabel"}};
}

} // namespace velmor
