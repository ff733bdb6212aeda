/*
 * Shows the site dialog and copies the record it closes with into the caller's, telling a save
 * from a dismissal by the result's type.
 */
#include "site_dialog.h"

#include "ui.h"

namespace velmor {

QCoro::Task<bool> editSiteDialog(Ui &ui, Site &site)
{
    const QVariantMap arguments {{QStringLiteral("site"), QVariant::fromValue(site)}};
    const QVariant saved = co_await ui.open(QStringLiteral("SiteDialog"), arguments);
    if (saved.metaType() != QMetaType::fromType<Site>())
        co_return false;
    site = saved.value<Site>();
    co_return true;
}

} // namespace velmor
