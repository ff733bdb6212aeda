#pragma once

#include "main.h"
#include "models_site.h"
#include "site_detail_rows.h"
#include "ui.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <functional>
#include <optional>

namespace velmor {

// One job site in four tabs: its summary, its expenses, its tasks and its
// reports. Every change made here is stored first and then shown by loading
// the whole site again; a site that is gone closes the page.
class VELMOR_APP_EXPORT SiteDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    // An int, as the page is given it (QML numbers).
    Q_PROPERTY(int siteId READ siteIdProperty WRITE setSiteId NOTIFY siteIdChanged)
    // False until the site has been read once.
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY siteChanged)
    Q_PROPERTY(QString name READ name NOTIFY siteChanged)
    // The summary tab's facts (see site_summary.h).
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY siteChanged)
    Q_PROPERTY(velmor::SiteDetailRows *expenses READ expenseRows CONSTANT)
    Q_PROPERTY(velmor::SiteDetailRows *tasks READ taskRows CONSTANT)
    Q_PROPERTY(velmor::SiteDetailRows *reports READ reportRows CONSTANT)

public:
    explicit SiteDetailController(QObject *parent = nullptr);

    // "Depenses_" (or "Depenses_justificatifs_" with the receipts), the name
    // with every run of characters other than A–Z, a–z, 0–9 made one "_", ".pdf".
    static QString expensesFileName(const QString &siteName, bool withReceipts);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    qint64 siteId() const { return m_siteId; }
    int siteIdProperty() const { return int(m_siteId); }
    void setSiteId(qint64 id);
    bool isLoaded() const { return m_site.has_value(); }
    QString name() const { return m_site ? m_site->name : QString(); }
    QVariantMap summary() const { return m_summary; }
    SiteDetailRows *expenseRows() { return &m_expenseRows; }
    SiteDetailRows *taskRows() { return &m_taskRows; }
    SiteDetailRows *reportRows() { return &m_reportRows; }
    const std::optional<Site> &site() const { return m_site; }
    // The listed expenses, without their photos.
    const QList<Expense> &expenses() const { return m_expenses; }
    const QList<SiteTask> &tasks() const { return m_tasks; }
    // The listed reports, without their photos and signatures.
    const QList<SiteReport> &reports() const { return m_reports; }

    // Reads the site and its three lists again. When the site no longer
    // exists, says so and asks to close the page; a read that fails is said,
    // and the page keeps what it shows, or closes when it showed nothing yet.
    Q_INVOKABLE void reload();

    QCoro::Task<> editSite();
    // The expense dialog on `expense` as it is stored now (with its photo),
    // or on a new one (now, "Matériel", 0). An expense or a task changed
    // meanwhile elsewhere is not overwritten (see saveEdited).
    QCoro::Task<> editExpense(std::optional<Expense> expense = std::nullopt);
    QCoro::Task<> deleteExpense(Expense expense);
    // The task dialog on `task`, or on a new one starting now.
    QCoro::Task<> editTask(std::optional<SiteTask> task = std::nullopt);
    QCoro::Task<> deleteTask(SiteTask task);
    // Ticks the task as it is stored now, its other fields left as they are.
    void setTaskDone(SiteTask task, bool done);
    // The report-type chooser, then the report editor on a new report.
    QCoro::Task<> newReport();
    // The report editor on `report` (it reads a stored report whole); the
    // site is read again once it closes.
    QCoro::Task<> openReport(SiteReport report);
    // The expenses summary (with the receipt photos after it when asked),
    // handed to the share facility.
    QCoro::Task<> shareExpenses(bool withReceipts);
    QCoro::Task<> deleteSite();

    // Gestures of the view.
    Q_INVOKABLE void editClicked() { editSite(); }
    // "pdf", "receipts" or "del".
    Q_INVOKABLE void menuChosen(const QString &value);
    Q_INVOKABLE void newExpenseClicked() { editExpense(); }
    Q_INVOKABLE void expenseClicked(int row);
    Q_INVOKABLE void expenseHeld(int row);
    Q_INVOKABLE void newTaskClicked() { editTask(); }
    Q_INVOKABLE void taskClicked(int row);
    Q_INVOKABLE void taskHeld(int row);
    Q_INVOKABLE void taskTicked(int row, bool done);
    Q_INVOKABLE void newReportClicked() { newReport(); }
    Q_INVOKABLE void reportClicked(int row);

signals:
    void uiChanged();
    void siteIdChanged();
    void siteChanged();
    // The site is gone (deleted here or elsewhere): the page leaves.
    void closeRequested();
    // A dialog, a sheet or a question over the page has closed.
    void dialogClosed();

private:
    // Runs `change` on the store and reloads; a refusal is shown with the
    // store's reason and nothing else happens. True when it was stored.
    bool store(const std::function<void()> &change);
    // Saves the site edited in its dialog; a save refused because another
    // workstation saved it meanwhile lets the person reload it or keep their
    // version as a new site.
    void saveSite(const Site &site);
    // The report rows, with the photo counts known so far.
    QList<SiteDetailRow> reportRowsWithCounts() const;
    // Reads how many photos each report has on a worker (a busy site's
    // reports weigh hundreds of megabytes) and shows them once read.
    QCoro::Task<> countPhotos();

    QPointer<Ui> m_ui;
    qint64 m_siteId = 0;
    std::optional<Site> m_site;
    qint64 m_revision = 0; // the stored site's, when it was read
    QList<Expense> m_expenses;
    QList<SiteTask> m_tasks;
    QList<SiteReport> m_reports;
    QList<bool> m_reportSigned; // in the order of m_reports
    QHash<qint64, int> m_photoCounts; // by report id, as last read
    int m_photoReads = 0; // only the latest read is shown
    QVariantMap m_summary;
    SiteDetailRows m_expenseRows;
    SiteDetailRows m_taskRows;
    SiteDetailRows m_reportRows;
};

} // namespace velmor
