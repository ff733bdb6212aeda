/*
 * Runs the invoice page along two separate paths: the list, loaded through m_invoices, and the
 * sums owed, read in the background by readReceivables(). A new search or filter reloads only the
 * list, while reload() and changes to the invoice, payment or credit note tables concern both. The
 * coroutines may resume after the page or its Ui is gone, so they hold a QPointer across each wait
 * and test it before going on.
 */
#include "invoices_screen.h"

#include "accounting_export.h"
#include "clock.h"
#include "db.h"
#include "format.h"
#include "forms.h"
#include "store_changes.h"
#include "store_reader.h"

#include <QDir>

#include <array>

namespace velmor {

namespace {

struct FilterChip
{
    InvoiceFilter filter;
    const char *label;
    const char *empty; // the empty list's text
};

// The order is that of the chips on the page, and the first entry is also what chipOf() falls back
// to. chooseFilter() recognises a chip by its label, so no two labels may be equal. The texts are
// UTF-8 bytes and have to go through QString::fromUtf8.
const std::array<FilterChip, 4> filterChips {{
    {InvoiceFilter::all, "Toutes", "Aucune facture pour le moment."},
    {InvoiceFilter::toCollect, "À encaisser", "Aucune facture à encaisser."},
    {InvoiceFilter::late, "En retard", "Aucune facture en retard."},
    {InvoiceFilter::paid, "Payées", "Aucune facture payée."},
}};

const FilterChip &chipOf(InvoiceFilter filter)
{
    for (const FilterChip &chip : filterChips) {
        if (chip.filter == filter)
            return chip;
    }
    return filterChips.front();
}

} // namespace

InvoicesController::InvoicesController(QObject *parent)
    : QObject(parent)
    , m_invoices(this)
{
    connect(&m_invoices, &InvoiceListModel::readyChanged, this, &InvoicesController::readyChanged);
    const QStringList owedTables
        = {QStringLiteral("invoices"), QStringLiteral("payments"), QStringLiteral("credit_notes")};
    m_invoices.followTables(owedTables);
    // What is owed at the top follows another workstation's changes as the list does.
    connect(&StoreChanges::instance(), &StoreChanges::changed, this,
            [this, owedTables](const QString &table) {
                // A page that has not yet shown any sums does not start reading them because a
                // table changed. The table names are captured by copy, as the local list is gone
                // when the signal arrives.
                if (m_receivablesReady && owedTables.contains(table))
                    readReceivables();
            });
}

void InvoicesController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void InvoicesController::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    // The empty text depends on the search as well as on the filter, so both setters announce it.
    emit emptyTextChanged();
    m_invoices.load(m_search, m_filter);
}

void InvoicesController::setFilter(InvoiceFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    emit filterChanged();
    emit emptyTextChanged();
    m_invoices.load(m_search, m_filter);
}

QStringList InvoicesController::filterLabels() const
{
    QStringList labels;
    for (const FilterChip &chip : filterChips) {
        // "Toutes" is left out because it stands for no chip chosen; filterLabel() likewise
        // answers with an empty text for it.
        if (chip.filter != InvoiceFilter::all)
            labels << QString::fromUtf8(chip.label);
    }
    return labels;
}

QString InvoicesController::filterLabel() const
{
    return m_filter == InvoiceFilter::all ? QString() : QString::fromUtf8(chipOf(m_filter).label);
}

QString InvoicesController::emptyText() const
{
    return emptyListText(QString::fromUtf8(chipOf(m_filter).empty), QStringLiteral("facture"),
                         m_search, true);
}

QVariantList InvoicesController::receivables() const
{
    QVariantList lines;
    for (const Receivable &receivable : m_receivables) {
        const QString late = receivable.late > 0 ? QStringLiteral("dont ")
                + money(receivable.late, receivable.currency) + QStringLiteral(" en retard")
                                                 : QString();
        lines << QVariantMap {{QStringLiteral("owed"), money(receivable.owed, receivable.currency)},
                              {QStringLiteral("late"), late}};
    }
    return lines;
}

void InvoicesController::reload()
{
    m_invoices.load(m_search, m_filter);
    readReceivables();
}

QCoro::Task<> InvoicesController::readReceivables()
{
    QPointer self(this);
    // Numbers this read so that a slow one cannot overwrite a newer one. If reads 1 and 2 overlap
    // and 1 ends last, it finds the counter at 2 and drops its result.
    const int read = ++m_receivableReads;
    const QDate today = Clock::now().date();
    QList<Receivable> receivables;
    try {
        // The worker gets only the reader and the day, no member of the controller, which may be
        // destroyed meanwhile. The reference to `today` holds because the coroutine's frame lives
        // on while it waits.
        receivables = co_await readInBackground(
            [&today](StoreReader &reader) { return InvoiceDb::receivables(reader, today); });
    } catch (const DbError &) {
        // As for the list: nothing the person could do about it here, and the
        // next reload may read it again.
        co_return;
    }
    // `self` has to be tested first: the counter is a member and cannot be read once the
    // controller is gone.
    if (!self || read != m_receivableReads)
        co_return;
    m_receivables = std::move(receivables);
    m_receivablesReady = true;
    emit receivablesChanged();
}

namespace {

// A period an accountant asks for: its name in the sheet and its days.
struct ExportPeriod
{
    QString label;
    QDate from;
    QDate to;
};

// The periods offered for export, with both end days included. Each end is found as the day before
// the next period starts, which suits months of any length: on 15 March of a leap year, last month
// runs from 1 to 29 February. In January, last month is December of the year before.
QList<ExportPeriod> exportPeriods(const QDate &today)
{
    const QDate month(today.year(), today.month(), 1);
    const QDate lastMonth = month.addMonths(-1);
    const QDate year(today.year(), 1, 1);
    return {
        {QStringLiteral("Ce mois-ci"), month, month.addMonths(1).addDays(-1)},
        {QStringLiteral("Le mois dernier"), lastMonth, month.addDays(-1)},
        {QStringLiteral("Cette année"), year, year.addYears(1).addDays(-1)},
        {QStringLiteral("L'année dernière"), year.addYears(-1), year.addDays(-1)},
    };
}

// Keeps the order of `periods`, because the index chosen in the sheet is used to look up the
// period.
QList<SheetOption> periodOptions(const QList<ExportPeriod> &periods)
{
    QList<SheetOption> options;
    for (const ExportPeriod &period : periods)
        options << SheetOption {period.label, QStringLiteral("calendar_today")};
    return options;
}

QString exportName(const ExportPeriod &period)
{
    // ISO days contain no slash, which a file name could not hold, and they make the files sort by
    // the start of their period.
    return QStringLiteral("Factures_%1_%2.csv")
        .arg(period.from.toString(Qt::ISODate), period.to.toString(Qt::ISODate));
}

const FileFilter csvFiles {{QStringLiteral("csv")}, false};

} // namespace

QCoro::Task<> InvoicesController::exportForAccountant()
{
    // A local copy, so that nothing after the first wait needs the controller itself; the export
    // can finish after the page is closed.
    const QPointer<Ui> ui = m_ui;
    if (!ui)
        co_return;
    // Computed once, before the sheet opens, so the index chosen still fits if midnight passes
    // while it is open.
    const QList<ExportPeriod> periods = exportPeriods(Clock::now().date());
    const std::optional<int> chosen
        = co_await ui->choose(periodOptions(periods), QStringLiteral("Exporter pour le comptable"));
    // No choice, or an index outside the list, ends the export silently, as does an empty path
    // below.
    if (!ui || !chosen || *chosen < 0 || *chosen >= periods.size())
        co_return;
    const ExportPeriod period = periods.at(*chosen);
    const QString path = co_await ui->pickSavePath(exportName(period), csvFiles);
    if (!ui || path.isEmpty())
        co_return;
    // Prepared as the success message and replaced if the export throws, so a single toast tells
    // either result.
    QString outcome = QStringLiteral("Export enregistré : %1").arg(QDir::toNativeSeparators(path));
    try {
        // Capturing by reference works because the path and the period live in the coroutine's
        // frame, which lasts until the worker is done.
        co_await readInBackground([&](StoreReader &reader) {
            writeAccountingCsv(reader, path, period.from, period.to);
            return true;
        });
    } catch (const std::exception &error) {
        outcome = refusalReason(error);
    }
    if (ui)
        ui->toast(outcome);
}

QCoro::Task<> InvoicesController::open(std::optional<qint64> id)
{
    QVariantMap arguments;
    if (id)
        arguments.insert(QStringLiteral("invoiceId"), *id);
    // Taken before the wait, since the page may be destroyed while the editor is open; the reload
    // is then skipped.
    QPointer self(this);
    co_await m_ui->open(QStringLiteral("InvoiceEditScreen"), arguments);
    if (self)
        reload();
}

void InvoicesController::chooseFilter(const QString &label)
{
    for (const FilterChip &chip : filterChips) {
        if (label == QString::fromUtf8(chip.label)) {
            setFilter(chip.filter);
            return;
        }
    }
    // An empty or unknown label shows every invoice.
    setFilter(InvoiceFilter::all);
}

void InvoicesController::newInvoiceClicked()
{
    // The returned task can be dropped: a QCoro task starts at once and runs to its end without
    // being awaited.
    open();
}

void InvoicesController::rowClicked(int row)
{
    // The keys ask for the current row, which is none (-1) after a search.
    if (row >= 0 && row < m_invoices.rowCount())
        open(m_invoices.accountAt(row).invoice.id);
}

} // namespace velmor
