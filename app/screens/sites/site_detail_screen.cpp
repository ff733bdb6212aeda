/*
 * Loads one site with its expenses, tasks and reports, fills the page's three row models and
 * carries the person's edits to the store. Gestures give a row number, which recordAt turns into a
 * copy of the record; a coroutine then opens a dialog or asks a question, saves, and reload
 * rebuilds the page from the store. The site id must be set before reload. The dialog coroutines
 * hold a QPointer to the controller and check it after the wait, since the page may have closed
 * meanwhile.
 */
#include "site_detail_screen.h"

#include "clock.h"
#include "db.h"
#include "invoice_db.h"
#include "site_db.h"
#include "site_dialog.h"
#include "site_pdf.h"
#include "site_summary.h"
#include "stale_record.h"
#include "store_reader.h"

#include <QRegularExpression>

namespace velmor {

namespace {

const QString expensesTable = QStringLiteral("site_expenses");
const QString tasksTable = QStringLiteral("site_tasks");

// The record shown on `row` of a list, none outside it.
template<typename Record> std::optional<Record> recordAt(const QList<Record> &records, int row)
{
    // A row outside the list gives nothing, so the gesture that sent it has no effect.
    if (row < 0 || row >= records.size())
        return std::nullopt;
    return records.at(row);
}

} // namespace

// The row models are members that also have the controller as QObject parent. Members are
// destroyed before the QObject base, so they have left the parent's child list by the time it
// deletes its children.
SiteDetailController::SiteDetailController(QObject *parent)
    : QObject(parent)
    , m_expenseRows(this)
    , m_taskRows(this)
    , m_reportRows(this)
{
}

QString SiteDetailController::expensesFileName(const QString &siteName, bool withReceipts)
{
    // "Villa d'été 2" becomes "Villa_d_t_2": the apostrophe and the é after it form one run and
    // give one underscore. An empty name leaves "Depenses_.pdf".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
    QString safe = siteName;
    safe.replace(unsafe, QStringLiteral("_"));
    const QString stem
        = withReceipts ? QStringLiteral("Depenses_justificatifs_") : QStringLiteral("Depenses_");
    return stem + safe + QStringLiteral(".pdf");
}

void SiteDetailController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void SiteDetailController::setSiteId(qint64 id)
{
    // Storing the id reads nothing; the page shows the new site after the next reload.
    if (m_siteId == id)
        return;
    m_siteId = id;
    emit siteIdChanged();
}

void SiteDetailController::reload()
{
    // The site and its lists are read into locals first, so an error halfway leaves the rows on
    // the page as they were.
    SiteDb &db = SiteDb::instance();
    std::optional<Site> site;
    QList<ExpenseEntry> expenses;
    QList<SiteTask> tasks;
    QList<ReportEntry> reports;
    QuoteBilling billing;
    try {
        // The revision first: a save made between the two reads is then
        // taken for one made after, and refused rather than overwritten.
        m_revision = AppDb::instance().revision(QStringLiteral("sites"), m_siteId);
        site = db.site(m_siteId);
        if (site && site->quoteId)
            billing = InvoiceDb::instance().billingOf(*site->quoteId);
        if (site) {
            // The photos stay in the file: a busy site's receipts and
            // reports weigh hundreds of megabytes, and the lists only show
            // whether they are there.
            expenses = db.expenseEntries(m_siteId);
            tasks = db.tasks(m_siteId);
            reports = db.reportEntries(m_siteId);
        }
    } catch (const DbError &error) {
        // The page keeps what it showed; one that has shown nothing yet leaves.
        m_ui->toast(refusalReason(error));
        if (!m_site)
            emit closeRequested();
        return;
    }
    if (!site) {
        m_ui->toast(QStringLiteral("Ce chantier n'existe plus."));
        emit closeRequested();
        return;
    }
    m_site = std::move(site);
    QList<SiteDetailRow> rows;
    m_expenses.clear();
    for (const ExpenseEntry &entry : std::as_const(expenses)) {
        m_expenses << entry.expense;
        rows << expenseRow(entry.expense, entry.hasPhoto, m_site->currency);
    }
    m_expenseRows.setRows(std::move(rows));
    rows.clear();
    m_tasks = std::move(tasks);
    // The summary takes m_expenses and m_tasks, so both must be filled by now; the reports are
    // counted from the local list, as m_reports still holds the previous ones.
    m_summary = siteSummary(*m_site, m_expenses, m_tasks, reports.size(), billing);

    for (const SiteTask &task : std::as_const(m_tasks))
        rows << taskRow(task);
    m_taskRows.setRows(std::move(rows));
    rows.clear();
    m_reports.clear();
    m_reportSigned.clear();
    for (const ReportEntry &entry : std::as_const(reports)) {
        m_reports << entry.report;
        m_reportSigned << entry.signedByClient;
    }
    // The counts here are those of the last finished read, so rows may appear without a count or
    // with an older one until countPhotos ends.
    m_reportRows.setRows(reportRowsWithCounts());
    emit siteChanged();
    // Started without waiting: the page can be used while the photos are counted.
    countPhotos();
}

QList<SiteDetailRow> SiteDetailController::reportRowsWithCounts() const
{
    QList<SiteDetailRow> rows;
    for (qsizetype i = 0; i < m_reports.size(); ++i) {
        const SiteReport &report = m_reports.at(i);
        // A report missing from the counts yields 0, and so does one without an id unless the hash
        // has a key 0.
        rows << reportRow(report, m_photoCounts.value(report.id.value_or(0)), m_reportSigned.at(i));
    }
    return rows;
}

QCoro::Task<> SiteDetailController::countPhotos()
{
    QPointer self(this);
    // Numbers this read. If a reload starts read 2 while read 1 is running, read 1 finds
    // m_photoReads at 2 when it ends and drops its result.
    const int read = ++m_photoReads;
    // Copied for the worker, which must not touch the controller: it may be destroyed, or given
    // another site, during the read.
    const qint64 siteId = m_siteId;
    QHash<qint64, int> counts;
    try {
        counts = co_await readInBackground(
            [siteId](StoreReader &reader) { return SiteDb::reportPhotoCounts(reader, siteId); });
    } catch (const DbError &) {
        // The rows stay without their counts; the next reload reads them again.
        co_return;
    }
    // `self` is tested first, because m_photoReads belongs to an object that may be gone.
    if (!self || read != m_photoReads)
        co_return;
    m_photoCounts = std::move(counts);
    // The reports are those of the latest reload, so the length normally matches and just the rows
    // whose count changed are announced; the list keeps its place.
    m_reportRows.refreshRows(reportRowsWithCounts());
}

bool SiteDetailController::store(const std::function<void()> &change)
{
    try {
        // `change` runs before store returns, which is why callers can capture their locals by
        // reference. A DbError skips the reload and gives false.
        change();
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        return false;
    }
    reload();
    return true;
}

QCoro::Task<> SiteDetailController::editSite()
{
    if (!m_site)
        co_return;
    // The dialog gets a copy, so m_site keeps its values if the person cancels.
    Site site = *m_site;
    QPointer self(this);
    const bool saved = co_await editSiteDialog(*m_ui, site);
    if (!self)
        co_return;
    // Sent whether or not the person saved, and before the save, whose own messages or questions
    // come after it.
    emit dialogClosed();
    if (saved)
        saveSite(site);
}

void SiteDetailController::saveSite(const Site &site)
{
    try {
        Site saved = site;
        // Passing m_revision makes the save conditional on the stored site still being the one
        // that was read.
        SiteDb::instance().saveSite(saved, &m_revision);
    } catch (const StaleRecord &stale) {
        m_ui->toast(stale.sqliteText());
        offerStaleChoice(
            *m_ui, *this, stale.sqliteText(), [this] { reload(); },
            [this, site] {
                // Without an id, and saved without a revision, the copy goes in as a new site. The
                // page stays on m_siteId, which store reads again.
                Site copy = site;
                copy.id.reset();
                if (store([&] { SiteDb::instance().saveSite(copy); }))
                    m_ui->toast(
                        QStringLiteral("Votre version est enregistrée comme nouveau chantier."));
            });
        return;
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        return;
    }
    reload();
}

QCoro::Task<> SiteDetailController::editExpense(std::optional<Expense> expense)
{
    if (!m_site)
        co_return;
    qint64 revision = 0;
    // Replaces the listed expense, which lacks its photo, with the stored one and notes its
    // revision for the save. When that fails no dialog opens, and the reload brings the list up to
    // date.
    if (expense && !readForEditing(*m_ui, expensesTable, *expense, revision)) {
        reload();
        co_return;
    }
    if (!expense) {
        expense = Expense();
        expense->siteId = m_siteId;
        expense->date = Clock::now();
        expense->category = QStringLiteral("Matériel");
    }
    const QVariantMap arguments {{QStringLiteral("expense"), QVariant::fromValue(*expense)},
                                 {QStringLiteral("currency"), m_site->currency}};
    QPointer self(this);
    const QVariant saved = co_await m_ui->open(QStringLiteral("ExpenseDialog"), arguments);
    if (!self)
        co_return;
    emit dialogClosed();
    // Any answer that is not an Expense, such as that of a dismissed dialog, ends here with
    // nothing saved.
    if (saved.metaType() != QMetaType::fromType<Expense>())
        co_return;
    Expense edited = saved.value<Expense>();
    // The lambda owns its copy and is mutable so that it can drop the id; `edited` keeps its own
    // for the ordinary save.
    const auto saveAsCopy = [this, copy = edited]() mutable {
        copy.id.reset();
        if (store([&] { SiteDb::instance().saveExpense(copy); }))
            m_ui->toast(QStringLiteral("Votre version est enregistrée comme nouvelle dépense."));
    };
    // The first function saves against the revision read before the dialog opened, the second
    // reloads and opens the dialog again, the third keeps the person's version as a new expense.
    // The reload below is for a save that went through.
    if (saveEdited(
            *m_ui, *this, [&] { SiteDb::instance().saveExpense(edited, &revision); },
            [this, edited] {
                reload();
                editExpense(edited);
            },
            saveAsCopy))
        reload();
}

// The expense is taken by value because the question suspends the coroutine, and the caller's
// record is gone by the time the answer comes. It must have an id, as a listed expense does.
QCoro::Task<> SiteDetailController::deleteExpense(Expense expense)
{
    QPointer self(this);
    const bool confirmed = co_await m_ui->confirm(QStringLiteral("Supprimer cette dépense ?"),
                                                  QStringLiteral("Supprimer"));
    if (!self)
        co_return;
    emit dialogClosed();
    if (confirmed)
        store([&] { SiteDb::instance().deleteExpense(*expense.id); });
}

// Follows the same path as editExpense: read again, edit, then save against the revision. A new
// task has no id, belongs to m_siteId and starts now.
QCoro::Task<> SiteDetailController::editTask(std::optional<SiteTask> task)
{
    qint64 revision = 0;
    if (task && !readForEditing(*m_ui, tasksTable, *task, revision)) {
        reload();
        co_return;
    }
    if (!task) {
        task = SiteTask();
        task->siteId = m_siteId;
        task->startDate = Clock::now();
    }
    const QVariantMap arguments {{QStringLiteral("task"), QVariant::fromValue(*task)}};
    QPointer self(this);
    const QVariant saved = co_await m_ui->open(QStringLiteral("TaskDialog"), arguments);
    if (!self)
        co_return;
    emit dialogClosed();
    if (saved.metaType() != QMetaType::fromType<SiteTask>())
        co_return;
    SiteTask edited = saved.value<SiteTask>();
    const auto saveAsCopy = [this, copy = edited]() mutable {
        copy.id.reset();
        if (store([&] { SiteDb::instance().saveTask(copy); }))
            m_ui->toast(QStringLiteral("Votre version est enregistrée comme nouvelle tâche."));
    };
    // As for an expense, reopening goes through editTask, so the task and its revision are read
    // again before the dialog shows.
    if (saveEdited(
            *m_ui, *this, [&] { SiteDb::instance().saveTask(edited, &revision); },
            [this, edited] {
                reload();
                editTask(edited);
            },
            saveAsCopy))
        reload();
}

// By value for the same reason as in deleteExpense; the id must be set.
QCoro::Task<> SiteDetailController::deleteTask(SiteTask task)
{
    QPointer self(this);
    const QString question
        = QStringLiteral("Supprimer la tâche « ") + task.title + QStringLiteral(" » ?");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Supprimer"));
    if (!self)
        co_return;
    emit dialogClosed();
    if (confirmed)
        store([&] { SiteDb::instance().deleteTask(*task.id); });
}

void SiteDetailController::setTaskDone(SiteTask task, bool done)
{
    // Only the tick changes: the rest is kept as it is stored now.
    qint64 revision = 0;
    if (!readForEditing(*m_ui, tasksTable, task, revision)) {
        reload();
        return;
    }
    // Set after the read, which would otherwise replace the new tick with the stored one.
    task.done = done;
    store([&] { SiteDb::instance().saveTask(task, &revision); });
}

QCoro::Task<> SiteDetailController::newReport()
{
    QPointer self(this);
    const QVariant chosen = co_await m_ui->open(QStringLiteral("ReportTypeSheet"));
    if (!self)
        co_return;
    emit dialogClosed();
    bool isIndex = false;
    const int index = chosen.toInt(&isIndex);
    // toInt gives 0 when it cannot convert, so without isIndex an unreadable answer would pick the
    // first type. The range check keeps the index within reportTypes.
    if (!chosen.isValid() || !isIndex || index < 0 || index >= int(reportTypes.size()))
        co_return;
    SiteReport report;
    report.siteId = m_siteId;
    report.type = reportTypes[index];
    report.date = Clock::now();
    // The report has no id yet and nothing is stored here; it goes to the editor as it is.
    co_await openReport(report);
}

QCoro::Task<> SiteDetailController::openReport(SiteReport report)
{
    if (!m_site)
        co_return;
    const QVariantMap arguments {{QStringLiteral("site"), QVariant::fromValue(*m_site)},
                                 {QStringLiteral("report"), QVariant::fromValue(report)}};
    QPointer self(this);
    co_await m_ui->open(QStringLiteral("ReportEditScreen"), arguments);
    // Reads again whatever the editor answered, as its result is not looked at.
    if (self)
        reload();
}

QCoro::Task<> SiteDetailController::shareExpenses(bool withReceipts)
{
    if (!m_site)
        co_return;
    QPointer self(this);
    try {
        // The listed expenses carry no photos, so the version with receipts reads them from the
        // store again, while the plain one uses what the page shows.
        const QByteArray pdf = withReceipts
            ? SitePdf::expensesWithReceipts(*m_site, SiteDb::instance().expenses(m_siteId))
            : SitePdf::expenses(*m_site, m_expenses);
        // Awaited inside the try, so a failure to read, to build the PDF or to share ends in the
        // same message.
        co_await m_ui->share(pdf, expensesFileName(m_site->name, withReceipts));
    } catch (const std::exception &error) {
        if (self)
            m_ui->toast(refusalReason(error));
    }
}

QCoro::Task<> SiteDetailController::deleteSite()
{
    if (!m_site)
        co_return;
    QPointer self(this);
    const QString question = QStringLiteral("Supprimer le chantier « ") + m_site->name
        + QStringLiteral(" » avec toutes ses dépenses, tâches et bons ?");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Supprimer"));
    if (!self)
        co_return;
    emit dialogClosed();
    if (!confirmed)
        co_return;
    // Does not go through store: its reload would find no site and announce that it no longer
    // exists, right after the person deleted it.
    try {
        SiteDb::instance().deleteSite(m_siteId);
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        co_return;
    }
    emit closeRequested();
}

void SiteDetailController::menuChosen(const QString &value)
{
    // A value other than these three does nothing.
    if (value == QLatin1String("pdf"))
        shareExpenses(false);
    else if (value == QLatin1String("receipts"))
        shareExpenses(true);
    else if (value == QLatin1String("del"))
        deleteSite();
}

void SiteDetailController::expenseClicked(int row)
{
    // The list's expenses come without their receipts: the dialog reads it whole.
    if (const auto record = recordAt(m_expenses, row))
        editExpense(*record);
}

// Holding a row asks to delete it, while a click opens it.
void SiteDetailController::expenseHeld(int row)
{
    if (const auto record = recordAt(m_expenses, row))
        deleteExpense(*record);
}

void SiteDetailController::taskClicked(int row)
{
    if (const auto record = recordAt(m_tasks, row))
        editTask(*record);
}

void SiteDetailController::taskHeld(int row)
{
    if (const auto record = recordAt(m_tasks, row))
        deleteTask(*record);
}

// The record supplies the id to look up; setTaskDone reads the other fields again before saving.
void SiteDetailController::taskTicked(int row, bool done)
{
    if (const auto record = recordAt(m_tasks, row))
        setTaskDone(*record, done);
}

void SiteDetailController::reportClicked(int row)
{
    if (const auto record = recordAt(m_reports, row))
        openReport(*record);
}

} // namespace velmor
