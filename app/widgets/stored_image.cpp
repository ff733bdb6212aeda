/*
 * Decodes the text strictly, lets QImageReader recognise the format from the content, then builds
 * a data address from the bytes encoded again, without decoding the pixels.
 */
#include "stored_image.h"

#include <QBuffer>
#include <QImageReader>

namespace velmor {

QString storedImageAddress(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without an error, so it needs its own test.
    if (base64.isEmpty() || !decoded)
        return {};
    QBuffer buffer;
    buffer.setData(decoded.decoded);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return {};
    return QStringLiteral("data:image/%1;base64,%2")
        .arg(QString::fromLatin1(reader.format()), QString::fromLatin1(decoded.decoded.toBase64()));
}

} // namespace velmor
