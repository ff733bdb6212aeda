#pragma once

#include "main.h"
#include "models_site.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// What the unfinished sites of one currency add up to.
struct CurrencyTotal
{
    QString currency;
    double budget = 0;
    double spent = 0;

    bool operator==(const CurrencyTotal &other) const = default;
};

// The summary at the top of the site list, computed from every site the
// search lists (not only the cards drawn so far), as of Clock::now().
struct SiteFigures
{
    int inProgress = 0;
    int late = 0;
    // In the list's order; finished sites count as well.
    QList<Site> overBudget;
    // Sites not done, per currency in the order the list first meets them.
    QList<CurrencyTotal> unfinished;

    static SiteFigures of(const QList<Site> &sites);
};

// The summary as the page draws it.
class VELMOR_APP_EXPORT SiteDashboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by SitesController")
    // False until the figures of the current search have arrived: the page
    // then shows a placeholder rather than figures of another search.
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(int inProgress READ inProgress NOTIFY changed)
    Q_PROPERTY(int overBudget READ overBudget NOTIFY changed)
    Q_PROPERTY(int late READ late NOTIFY changed)
    // One entry per currency: {text: "Budget … · Dépensé …", progress: 0..1,
    // over: spent beyond the budget}.
    Q_PROPERTY(QVariantList unfinished READ unfinished NOTIFY changed)
    // One line per site that costs more than planned, in the list's order.
    Q_PROPERTY(QStringList overruns READ overruns NOTIFY changed)

public:
    using QObject::QObject;

    void show(SiteFigures figures);
    // The placeholder, until the next show.
    void clear();

    bool isReady() const { return m_ready; }
    int inProgress() const { return m_figures.inProgress; }
    int overBudget() const { return int(m_figures.overBudget.size()); }
    int late() const { return m_figures.late; }
    QVariantList unfinished() const;
    QStringList overruns() const;

signals:
    void changed();

private:
    SiteFigures m_figures;
    bool m_ready = false;
};

} // namespace velmor
