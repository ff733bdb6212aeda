/*
 * Reads a file whole; an unreadable one looks like an empty one.
 */
#include "files.h"

#include <QFile>

namespace velmor::test {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace velmor::test
