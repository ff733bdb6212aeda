#pragma once

#include "main.h"

#include <QString>
#include <QUrl>

namespace velmor {

// `text` as a URI component: every character but the ASCII letters, the
// digits and - _ . ! ~ * ' ( ) becomes %XX of its UTF-8 bytes.
VELMOR_APP_EXPORT QString encodeUriComponent(const QString &text);

// WhatsApp's click-to-chat address: a chat with `number` (international
// digits without "+") with `message` typed in.
VELMOR_APP_EXPORT QUrl whatsAppLink(const QString &number, const QString &message);
// A call to `number` (international digits without "+").
VELMOR_APP_EXPORT QUrl phoneLink(const QString &number);
// A new mail to `address` with `subject`.
VELMOR_APP_EXPORT QUrl mailLink(const QString &address, const QString &subject);

} // namespace velmor
