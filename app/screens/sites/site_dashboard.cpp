/*
 * Adds up a list of sites into counts, overrun lines and one total per currency. SiteFigures::of
 * does the arithmetic in one pass; SiteDashboard::show then stores the result and marks it ready,
 * and clear takes both back. The display texts and progress values are built from the stored
 * figures whenever unfinished or overruns is read.
 */
#include "site_dashboard.h"

#include "format.h"
#include "site_list_model.h"

#include <algorithm>

namespace velmor {

namespace {

// "Villa : 1 250,00 USD dépensés pour 1 000,00 USD prévus (+25 %)".
QString overrunLine(const Site &site)
{
    // A whole number without grouping, rounded as every figure is.
    const QString percent
        = number(0, (site.spent / site.budget - 1) * 100).remove(QLatin1Char(' '));
    // The sign is written out, so the line suits a site spent beyond its budget: 1250 for 1000
    // gives (1.25 - 1) * 100 = 25, shown as "+25 %".
    return site.name + QStringLiteral(" : ") + money(site.spent, site.currency)
        + QStringLiteral(" dépensés pour ") + money(site.budget, site.currency)
        + QStringLiteral(" prévus (+") + percent + QStringLiteral(" %)");
}

// "Budget 2 000,00 USD  ·  Dépensé 500,00 USD".
QString unfinishedLine(const CurrencyTotal &total)
{
    return QStringLiteral("Budget ") + money(total.budget, total.currency)
        + QStringLiteral("  ·  Dépensé ") + money(total.spent, total.currency);
}

} // namespace

SiteFigures SiteFigures::of(const QList<Site> &sites)
{
    SiteFigures figures;
    for (const Site &site : sites) {
        if (site.status == SiteStatus::inProgress)
            ++figures.inProgress;
        if (site.late())
            ++figures.late;
        if (velmor::overBudget(site))
            figures.overBudget << site;
        // Past this point a finished site is left out of the totals, though it has already gone
        // through the late and over-budget checks above.
        if (site.status == SiteStatus::done)
            continue;
        auto total
            = std::find_if(figures.unfinished.begin(), figures.unfinished.end(),
                           [&](const CurrencyTotal &t) { return t.currency == site.currency; });
        // The first site of a currency opens its total at zero. The append can move the list's
        // storage, so the iterator is taken anew. Budgets USD 1000, EUR 500, USD 200 end as USD
        // 1200, then EUR 500.
        if (total == figures.unfinished.end()) {
            figures.unfinished.append(CurrencyTotal {site.currency});
            total = std::prev(figures.unfinished.end());
        }
        total->budget += site.budget;
        total->spent += site.spent;
    }
    return figures;
}

void SiteDashboard::show(SiteFigures figures)
{
    m_figures = std::move(figures);
    m_ready = true;
    emit changed();
}

void SiteDashboard::clear()
{
    m_figures = {};
    m_ready = false;
    emit changed();
}

QVariantList SiteDashboard::unfinished() const
{
    QVariantList lines;
    for (const CurrencyTotal &total : m_figures.unfinished) {
        // The bar stops at full: 1500 spent of 1000 gives 1 with `over` true. Without a budget the
        // division is skipped and the bar stays at 0.
        const double progress
            = total.budget > 0 ? std::clamp(total.spent / total.budget, 0.0, 1.0) : 0.0;
        lines << QVariantMap {{QStringLiteral("text"), unfinishedLine(total)},
                              {QStringLiteral("progress"), progress},
                              {QStringLiteral("over"), total.spent > total.budget}};
    }
    return lines;
}

QStringList SiteDashboard::overruns() const
{
    QStringList lines;
    for (const Site &site : m_figures.overBudget)
        lines << overrunLine(site);
    return lines;
}

} // namespace velmor
