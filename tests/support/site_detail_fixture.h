#pragma once

#include "models_site.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace velmor {
class SiteDetailController;
class SiteDetailRows;
} // namespace velmor

namespace velmor::test {

class FakeUi;
class FreshStore;

// The base of a test class on a site's page. Each test finds a fresh store on
// a clock pinned to `kNow`, a scripted Ui, and the page's controller on that
// Ui with its three lists checked as models; all of it goes after the test.
class SiteDetailTestCase : public QObject
{
    Q_OBJECT

public:
    SiteDetailTestCase();
    ~SiteDetailTestCase() override;

protected:
    // 5 March 2026, 10:00.
    static inline const QDateTime kNow {QDate(2026, 3, 5), QTime(10, 0)};

    // Midnight on `dayOfMonth` of `month` 2026.
    static QDateTime day(int month, int dayOfMonth);

    // Stored, with their ids: a site under way for Jean Dupont in USD, and
    // an expense, a task and a report (dated now) of the site `siteId`.
    static Site storedSite(double budget = 0, const QString &name = "Villa Tembaro");
    static Expense storedExpense(qint64 siteId, const QString &category, double amount,
                                 const QDateTime &date, const QString &description = {});
    static SiteTask storedTask(qint64 siteId, const QString &title, std::optional<QDateTime> start,
                               std::optional<QDateTime> end = {}, bool done = false);
    static SiteReport storedReport(qint64 siteId, ReportType type);

    // The titles of the rows of a list of the page, top first.
    static QStringList titles(const SiteDetailRows *rows);
    // How many rows `table` of the store holds.
    static qint64 countOf(const QString &table);

    FakeUi *ui() const { return m_ui.get(); }
    SiteDetailController *detail() const { return m_detail.get(); }

    // The page opened on the site `siteId`.
    void open(qint64 siteId);
    // What the page's summary says under `key`.
    QVariant fact(const char *key) const;

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<SiteDetailController> m_detail;
};

} // namespace velmor::test
