#include "links.h"

namespace velmor {

namespace {

// The links are written already encoded: nothing of them is decoded again.
QUrl encodedLink(const QString &text)
{
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

} // namespace

QString encodeUriComponent(const QString &text)
{
    // Letters, digits and -._~ are never encoded; the rest of the set is added.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

QUrl whatsAppLink(const QString &number, const QString &message)
{
    return encodedLink(QStringLiteral("https://wa.me/") + number + QStringLiteral("?text=")
                       + encodeUriComponent(message));
}

QUrl phoneLink(const QString &number)
{
    return encodedLink(QStringLiteral("tel:+") + number);
}

QUrl mailLink(const QString &address, const QString &subject)
{
    return encodedLink(QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
                       + encodeUriComponent(subject));
}

} // namespace velmor
