/*
 * Supplies the quote list with its rows and their texts. load() keeps the search text and starts
 * the list again, and fetchAfter() uses that kept text to ask the store for a page. data() then
 * turns a row's quote and total into the text of one role, which QML finds under the names in
 * roleNames().
 */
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
    // Without a subject the line ends at the date, with no separator left hanging.
    if (!quote.subject.isEmpty())
        text += separator + quote.subject;
    return text;
}

} // namespace

void QuoteListModel::load(const QString &search)
{
    m_search = search;
    reload();
}

QList<QuoteWithTotal> QuoteListModel::fetchAfter(const QuoteWithTotal *last, int limit)
{
    // Newest first: the next page holds the quotes older than the last one.
    const std::optional<qint64> before = last ? last->first.id : std::nullopt;
    return AppDb::instance().quotesPage(m_search, before, limit);
}

QVariant QuoteListModel::data(const QModelIndex &index, int role) const
{
    // Also refuses a row out of range, so rowAt() gets only rows the list has.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &[quote, total] = rowAt(index.row());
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
