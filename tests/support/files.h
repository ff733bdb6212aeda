#pragma once

#include <QByteArray>
#include <QString>

namespace velmor::test {

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace velmor::test
