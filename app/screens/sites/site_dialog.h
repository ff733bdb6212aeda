#pragma once

#include "main.h"
#include "models_site.h"

#include <qcorotask.h>

namespace velmor {

class Ui;

// Opens the site dialog (the QML component "SiteDialog", given `site` and
// closing with the edited Site) on `site`. True when the person saved: `site`
// then holds what the fields said. False, with `site` untouched, when the
// dialog was cancelled or dismissed. Stores nothing: the caller does. `site`
// must outlive the dialog (it is the caller's own record).
VELMOR_APP_EXPORT QCoro::Task<bool> editSiteDialog(Ui &ui, Site &site);

} // namespace velmor
