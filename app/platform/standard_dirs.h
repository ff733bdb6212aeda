#pragma once

#include "main.h"

#include <QString>

namespace velmor {

// The operating system's standard folders. An empty text means the platform
// could not give that folder.
class VELMOR_APP_EXPORT StandardDirs
{
public:
    virtual ~StandardDirs() = default;
    // Where the program keeps its database.
    virtual QString data() const = 0;
    // The user's documents folder.
    virtual QString documents() const = 0;
    virtual QString temporary() const = 0;
};

// StandardDirs from QStandardPaths.
class VELMOR_APP_EXPORT QtStandardDirs : public StandardDirs
{
public:
    QString data() const override;
    QString documents() const override;
    QString temporary() const override;
};

} // namespace velmor
