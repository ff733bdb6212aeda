/*
 * Passes a URL to QDesktopServices and returns its answer unchanged.
 */
#include "link_opener.h"

#include <QDesktopServices>

namespace velmor {

bool DesktopLinkOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace velmor
