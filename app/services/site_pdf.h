#pragma once

#include "main.h"
#include "models_site.h"
#include "pdf_layout.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace velmor {

// The documents printed from a job site: one field report, and the summary of
// the site's expenses. Both are built from the records given and the settings
// store, in the theme and colours of the quote documents.
class VELMOR_APP_EXPORT SitePdf
{
public:
    // Throws pdf::LayoutError when a text box is taller than a page.
    static QByteArray report(const Site &site, const SiteReport &report);
    // The expenses in the order given; the document is dated today (Clock::now()).
    static QByteArray expenses(const Site &site, const QList<Expense> &expenses);
    // The same document followed by the receipt photos of the expenses that
    // have one, in the same order, two per page, each captioned with its date,
    // category, amount and description. The photos are printed at a
    // resolution that keeps a hundred receipts a file one can send by e-mail.
    static QByteArray expensesWithReceipts(const Site &site, const QList<Expense> &expenses);

private:
    using Rows = QList<std::pair<QString, QString>>;

    // The letterhead with `title` and `lines` in its information column.
    static pdf::NodePtr header(const QString &title, const QStringList &lines);
    // Label and value pairs in a two-column table; an empty value prints "—".
    static pdf::NodePtr info(const Rows &rows);
    // A framed text box across the page, with the space under it.
    static pdf::NodePtr box(const QString &title, const QString &text);
    static pdf::NodePtr footer(int page, int pageCount);
    // fmtDate, or "—" without a date.
    static QString d(const std::optional<QDateTime> &date);
    // A cell of the expenses table.
    static pdf::TableCell cell(const QString &text, Qt::Alignment align = Qt::AlignLeft,
                               bool bold = false, const QColor &color = Qt::black);

    // The expenses summary's blocks, dated `today`.
    static QList<pdf::Item> expensesSummary(const Site &site, const QList<Expense> &expenses,
                                            const QDateTime &today);
    // One page of receipts: `receipts` (one or two) one under the other.
    static pdf::NodePtr receiptPage(const QList<pdf::NodePtr> &receipts);
    // A receipt photo with its caption.
    static pdf::NodePtr receipt(const Expense &expense, const QImage &photo,
                                const QString &currency);

    static QByteArray render(pdf::NodePtr body, const pdf::DocumentInfo &info);
};

} // namespace velmor
