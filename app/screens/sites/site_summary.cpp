/*
 * Builds the map that the site page's summary tab draws, with amounts, dates and labels already
 * turned into text. siteSummary() fills in what comes straight from the site, then addBudget() and
 * addProgress() insert their own keys into the same map, with the expense categories in between.
 * The helpers only read their arguments and add distinct keys, so the view depends on the key
 * names and not on the order of the steps.
 */
#include "site_summary.h"

#include "format.h"
#include "forms.h"

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

QVariantMap fact(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QVariantList identityFacts(const Site &site)
{
    QVariantList facts;
    const std::pair<QString, QString> rows[] = {{QStringLiteral("Client"), site.clientName},
                                                {QStringLiteral("Téléphone"), site.clientPhone},
                                                {QStringLiteral("Lieu"), site.address}};
    // The array sets the order on the page; a fact without a value is left out rather than shown
    // blank.
    for (const auto &[label, value] : rows) {
        if (!value.isEmpty())
            facts << fact(label, value);
    }
    return facts;
}

void addBudget(QVariantMap &summary, const Site &site)
{
    // With a budget of 1000 and 1250 spent, the balance is -250: the label is "Dépassement", the
    // amount is shown as 250 and balanceOver is true. Without a budget, any spending still makes
    // the balance negative, while overspent stays false.
    const double balance = site.budget - site.spent;
    const bool hasBudget = site.budget > 0;
    summary.insert({
        {QStringLiteral("budget"), money(site.budget, site.currency)},
        {QStringLiteral("spent"), money(site.spent, site.currency)},
        {QStringLiteral("overspent"), hasBudget && site.spent > site.budget},
        {QStringLiteral("balanceLabel"),
         balance >= 0 ? QStringLiteral("Reste") : QStringLiteral("Dépassement")},
        {QStringLiteral("balance"), money(std::abs(balance), site.currency)},
        {QStringLiteral("balanceOver"), balance < 0},
        {QStringLiteral("hasBudget"), hasBudget},
    });
    // Without a budget there is nothing to divide by, so budgetRatio and budgetUse are absent from
    // the map; the view has to look at hasBudget before using them.
    if (!hasBudget)
        return;
    const double ratio = site.spent / site.budget;
    // The bar stops at full while the text tells the real use: a ratio of 1.25 gives 1.0 here and
    // "125 %" below.
    summary.insert(QStringLiteral("budgetRatio"), std::clamp(ratio, 0.0, 1.0));
    summary.insert(QStringLiteral("budgetUse"),
                   number(0, ratio * 100).remove(QLatin1Char(' '))
                       + QStringLiteral(" % du budget utilisé"));
}

void addProgress(QVariantMap &summary, const Site &site, const QList<SiteTask> &tasks,
                 qsizetype reportCount)
{
    // Lateness is asked of each loaded task, whereas the done and total counts below come from the
    // site record, so the two follow different sources.
    const auto lateTasks = std::count_if(tasks.begin(), tasks.end(),
                                         [](const SiteTask &task) { return task.late(); });
    summary.insert({
        {QStringLiteral("tasksDone"),
         QStringLiteral("%1 / %2").arg(site.tasksDone).arg(site.tasksTotal)},
        {QStringLiteral("hasTasks"), site.tasksTotal > 0},
        {QStringLiteral("taskRatio"),
         site.tasksTotal > 0 ? double(site.tasksDone) / double(site.tasksTotal) : 0.0},
        {QStringLiteral("lateTasks"), qint64(lateTasks)},
        {QStringLiteral("reportCount"), qint64(reportCount)},
    });
}

QString billingText(const QuoteBilling &billing)
{
    if (billing.issued == 0)
        return {};
    // Issued invoices all cancelled bill nothing, in the quote's currency.
    const QString &currency = billing.currency.isEmpty() ? billing.quoteCurrency : billing.currency;
    return QStringLiteral("Facturé : ") + money(billing.invoiced, currency)
        + QStringLiteral(" · Encaissé : ") + money(billing.received, currency);
}

} // namespace

QVariantMap siteSummary(const Site &site, const QList<Expense> &expenses,
                        const QList<SiteTask> &tasks, qsizetype reportCount,
                        const QuoteBilling &billing)
{
    QVariantMap summary {
        {QStringLiteral("status"), label(site.status)},
        {QStringLiteral("facts"), identityFacts(site)},
        {QStringLiteral("start"), fmtDateOrDash(site.startDate)},
        {QStringLiteral("end"), fmtDateOrDash(site.endDate)},
        {QStringLiteral("late"), site.late()},
        {QStringLiteral("notes"), site.notes},
        {QStringLiteral("billing"), billingText(billing)},
    };
    addBudget(summary, site);
    QVariantList categories;
    for (const auto &[category, amount] : categoryTotals(expenses))
        categories << fact(category, money(amount, site.currency));
    summary.insert(QStringLiteral("categories"), categories);
    addProgress(summary, site, tasks, reportCount);
    return summary;
}

} // namespace velmor
