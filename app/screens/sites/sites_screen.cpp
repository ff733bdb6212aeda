/*
 * Drives the site list: the search text, the cards, the summary above them and the ways into a
 * site. Each reload starts the cards and the summary separately, and the summary arrives later
 * from a background read. Opening or creating a site waits on dialogs and pages, so the coroutines
 * check that the controller still exists before touching it again.
 */
#include "sites_screen.h"

#include "db.h"
#include "settings.h"
#include "site_db.h"
#include "site_dialog.h"
#include "store_reader.h"

namespace velmor {

SitesController::SitesController(QObject *parent)
    : QObject(parent)
    , m_sites(this)
    , m_dashboard(this)
{
    connect(&m_sites, &SiteListModel::readyChanged, this, &SitesController::readyChanged);
    m_sites.followTables(
        {QStringLiteral("sites"), QStringLiteral("site_expenses"), QStringLiteral("site_tasks")});
}

void SitesController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void SitesController::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    // Figures of the former search must not stand over the new one's cards. A plain reload() keeps
    // them until fresh ones arrive.
    m_dashboard.clear();
    reload();
}

void SitesController::reload()
{
    m_sites.load(m_search);
    readSummary();
}

QCoro::Task<> SitesController::readSummary()
{
    QPointer self(this);
    // Numbers this read. If read 1 is still running when read 2 starts, the counter holds 2 and
    // the result of read 1 is dropped below.
    const int read = ++m_summaryReads;
    // A copy, since m_search may change during the read; the lambda refers to this local, which
    // lives in the coroutine's frame.
    const QString search = m_search;
    SiteFigures figures;
    try {
        figures = co_await readInBackground([&search](StoreReader &reader) {
            return SiteFigures::of(SiteDb::siteFigures(reader, search));
        });
    } catch (const DbError &) {
        // As for the cards: nothing the person could do about it here, and
        // the next reload may read it again.
        co_return;
    }
    // self is tested first: the counter belongs to the controller, which may be gone by now.
    if (self && read == m_summaryReads)
        m_dashboard.show(std::move(figures));
}

QCoro::Task<> SitesController::open(qint64 siteId)
{
    const QVariantMap arguments {{QStringLiteral("siteId"), siteId}};
    QPointer self(this);
    co_await m_ui->open(QStringLiteral("SiteDetailScreen"), arguments);
    if (self)
        reload();
}

QCoro::Task<> SitesController::newSite()
{
    Site site;
    site.currency
        = Settings::instance().get(QStringLiteral("default_currency"), QStringLiteral("USD"));
    QPointer self(this);
    const bool saved = co_await editSiteDialog(*m_ui, site);
    if (!self || !saved)
        co_return;
    try {
        SiteDb::instance().saveSite(site);
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        co_return;
    }
    // site.id must hold a value by here, so this comes after the save.
    co_await open(*site.id);
}

void SitesController::newSiteClicked()
{
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle.
    newSite();
}

void SitesController::cardClicked(int row)
{
    open(*m_sites.siteAt(row).id);
}

} // namespace velmor
