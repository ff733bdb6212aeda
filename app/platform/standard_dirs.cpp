/*
 * Answers each folder request by asking QStandardPaths afresh; nothing is cached or created, so a
 * caller must make a missing folder itself.
 */
#include "standard_dirs.h"

#include <QStandardPaths>

namespace velmor {

QString QtStandardDirs::data() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString QtStandardDirs::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString QtStandardDirs::temporary() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

} // namespace velmor
