/*
 * Searches a borrowed catalogue for the text typed in one line and exposes the matches as a list
 * model. Searching and clearing both end in show, which replaces the rows and the line together.
 * Matches are catalogue indexes, so the search must be refreshed when the catalogue is replaced.
 */
#include "product_suggestions.h"

#include "forms.h"
#include "text_fold.h"

namespace velmor {

ProductSuggestions::ProductSuggestions(const ProductCatalog &catalog,
                                       std::function<QString(const Product &)> price,
                                       QObject *parent)
    : QAbstractListModel(parent)
    , m_catalog(catalog)
    , m_price(std::move(price))
{
}

void ProductSuggestions::search(int line, const QString &text)
{
    const QString needle = foldedText(text.trimmed());
    QList<qsizetype> matches;
    // A shorter text still goes on to show with no matches, which empties the list left by the
    // previous text.
    if (needle.size() >= minimumLength) {
        const QStringMatcher matcher(needle);
        for (qsizetype i = 0; i < m_catalog.size() && matches.size() < limit; ++i) {
            if (m_catalog.matches(i, matcher))
                matches << i;
        }
    }
    // Kept untrimmed and even when nothing matched, so that refresh can repeat the search on a
    // catalogue that arrives later.
    m_text = text;
    show(line, std::move(matches));
}

void ProductSuggestions::refresh()
{
    if (m_line >= 0)
        search(m_line, m_text);
}

void ProductSuggestions::clear()
{
    m_text.clear();
    show(-1, {});
}

void ProductSuggestions::refreshPrices()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {PriceRole});
}

void ProductSuggestions::show(int line, QList<qsizetype> matches)
{
    // Compared before the move below, which replaces the old matches.
    const bool countChanges = matches.size() != m_matches.size();
    beginResetModel();
    m_matches = std::move(matches);
    endResetModel();
    if (countChanges)
        emit countChanged();
    if (m_line != line) {
        m_line = line;
        emit lineChanged();
    }
}

int ProductSuggestions::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_matches.size());
}

QVariant ProductSuggestions::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Product &product = productAt(index.row());
    // The price is worked out only when its role is asked for, since it goes through the caller's
    // conversion function.
    return productRoleData(product, role, role == PriceRole ? m_price(product) : QString());
}

QHash<int, QByteArray> ProductSuggestions::roleNames() const
{
    return productRoleNames();
}

} // namespace velmor
