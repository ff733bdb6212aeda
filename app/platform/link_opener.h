#pragma once

#include "main.h"

#include <QUrl>

namespace velmor {

// Hands https, mailto: and tel: links (and folders) to the system.
class VELMOR_APP_EXPORT LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    // False when nothing on the system took the link.
    virtual bool open(const QUrl &url) = 0;
};

// LinkOpener with QDesktopServices.
class VELMOR_APP_EXPORT DesktopLinkOpener : public LinkOpener
{
public:
    bool open(const QUrl &url) override;
};

} // namespace velmor
