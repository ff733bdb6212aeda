#include "quotes_screen.h"

#include "db.h"

namespace velmor {

namespace {

// The entries of the actions sheet, in the order shown.
enum Action { duplicateAction, deleteAction };

} // namespace

QuotesController::QuotesController(QObject *parent)
    : QObject(parent)
    , m_quotes(this)
{
    connect(&m_quotes, &QuoteListModel::readyChanged, this, &QuotesController::readyChanged);
    m_quotes.followTables({QStringLiteral("quotes"), QStringLiteral("quote_items")});
}

void QuotesController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void QuotesController::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    reload();
}

void QuotesController::reload()
{
    // The store answers at once, so the rows on screen stay until the new ones
    // replace them and no older answer can arrive after a newer one.
    m_quotes.load(m_search);
}

QCoro::Task<> QuotesController::open(std::optional<qint64> id, std::optional<Quote> duplicateOf)
{
    QVariantMap arguments;
    if (id)
        arguments.insert(QStringLiteral("quoteId"), *id);
    if (duplicateOf)
        arguments.insert(QStringLiteral("duplicateOf"), QVariant::fromValue(*duplicateOf));
    const QString editor = QStringLiteral("QuoteEditScreen");
    QPointer self(this);
    co_await m_ui->open(editor, arguments);
    if (self)
        reload();
}

QCoro::Task<> QuotesController::actions(int row)
{
    const Quote quote = m_quotes.quoteAt(row);
    QPointer self(this);
    const QList<SheetOption> options {{QStringLiteral("Dupliquer"), QStringLiteral("content_copy")},
                                      {QStringLiteral("Supprimer"), QStringLiteral("delete")}};
    const std::optional<int> choice = co_await m_ui->choose(options);
    if (!self || !choice)
        co_return;
    if (*choice == duplicateAction)
        co_await duplicate(*quote.id);
    else if (*choice == deleteAction)
        co_await remove(quote);
}

QCoro::Task<> QuotesController::duplicate(qint64 id)
{
    // The quote may have been deleted meanwhile; then there is nothing to copy.
    if (std::optional<Quote> source = AppDb::instance().quote(id))
        co_await open({}, std::move(source));
}

QCoro::Task<> QuotesController::remove(Quote quote)
{
    QPointer self(this);
    const QString question
        = QStringLiteral("Supprimer le devis ") + quote.number + QStringLiteral(" ?");
    const QString ok = QStringLiteral("Supprimer");
    const bool confirmed = co_await m_ui->confirm(question, ok);
    if (!self || !confirmed)
        co_return;
    try {
        AppDb::instance().deleteQuote(*quote.id);
    } catch (const std::exception &refusal) { // DbError, InvoiceRefused
        m_ui->toast(refusalReason(refusal));
        co_return;
    }
    reload();
}

void QuotesController::newQuoteClicked()
{
    open();
}

// The keys ask for the current row, which is none (-1) after a search.
bool QuotesController::isShown(int row) const
{
    return row >= 0 && row < m_quotes.rowCount();
}

void QuotesController::rowClicked(int row)
{
    if (isShown(row))
        open(m_quotes.quoteAt(row).id);
}

void QuotesController::rowHeld(int row)
{
    if (isShown(row))
        actions(row);
}

} // namespace velmor
