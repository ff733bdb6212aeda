#pragma once

#include "main.h"
#include "models_invoice.h"
#include "models_site.h"

#include <QList>
#include <QVariantMap>

namespace velmor {

// The facts of the site page's summary tab, as texts ready to draw:
//   status             the status label
//   facts              [{label, value}] for "Client", "Téléphone", "Lieu" when set
//   start, end         the dates, "—" when unset
//   late               the site is late (end date and warning in orange)
//   budget, spent      money in the site's currency
//   overspent          spent exceeds a budget above 0 ("Dépensé" and the bar in red)
//   balanceLabel       "Reste" or "Dépassement"
//   balance, balanceOver   |budget − spent| as money; true when spent > budget
//   hasBudget          budget above 0: the bar and the percentage are shown
//   budgetRatio        spent ÷ budget within 0..1
//   budgetUse          "150 % du budget utilisé" (not clamped)
//   categories         [{label, value}] per category, in order of first appearance
//   tasksDone          "3 / 5"; taskRatio done ÷ total; hasTasks
//   lateTasks, reportCount   counts of the loaded lists
//   notes              the site's notes
//   billing            what the invoices of the site's quote come to, "Facturé :
//                      1 276,00 USD · Encaissé : 500,00 USD"; empty until one
//                      of them is issued
// The spent amount and the task counts are the site record's (the store's
// sums); the categories and the late tasks come from the lists given.
VELMOR_APP_EXPORT QVariantMap siteSummary(const Site &site, const QList<Expense> &expenses,
                                          const QList<SiteTask> &tasks, qsizetype reportCount,
                                          const QuoteBilling &billing = {});

} // namespace velmor
