#pragma once

#include "main.h"
#include "site_dashboard.h"
#include "site_list_model.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmor {

// The site list: a summary of every site the search lists, the search (name,
// client or address, as typed) and one card per site, read a page at a time.
// A card opens the site's detail page; a new site is filled in the site
// dialog, stored and opened. The list is read again when a detail page
// closes, so that spending and tasks are current.
class VELMOR_APP_EXPORT SitesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(velmor::SiteListModel *sites READ sites CONSTANT)
    Q_PROPERTY(velmor::SiteDashboard *dashboard READ dashboard CONSTANT)
    // False until a first list has arrived.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    explicit SitesController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    QString search() const { return m_search; }
    // The text exactly as typed; every change reads the list again, and the
    // summary shows its placeholder until the new search's figures arrive.
    void setSearch(const QString &search);
    SiteListModel *sites() { return &m_sites; }
    SiteDashboard *dashboard() { return &m_dashboard; }
    bool isReady() const { return m_sites.isReady(); }

    // Reads the cards from the first page, and the summary, for the current
    // search. The summary reads every matching site, so it is read on a
    // worker and shown when it arrives (only the latest search's); a summary
    // that cannot be read keeps what is shown.
    Q_INVOKABLE void reload();

    // The site's detail page; the list is read again once it has closed.
    QCoro::Task<> open(qint64 siteId);
    // A new site in the site dialog, stored and opened when it is saved.
    QCoro::Task<> newSite();

    // Gestures of the view.
    Q_INVOKABLE void newSiteClicked();
    Q_INVOKABLE void cardClicked(int row);

signals:
    void uiChanged();
    void searchChanged();
    void readyChanged();

private:
    QCoro::Task<> readSummary();

    QPointer<Ui> m_ui;
    QString m_search;
    SiteListModel m_sites;
    SiteDashboard m_dashboard;
    int m_summaryReads = 0;
};

} // namespace velmor
