#pragma once

#include "main.h"

#include <QObject>
#include <QString>

namespace velmor {

// What other workstations change in a store they share with this one: the
// store hears it from the server and says which table changed, so that the
// lists showing it read it again without the person doing anything. Nothing
// is heard on a file.
class VELMOR_APP_EXPORT StoreChanges : public QObject
{
    Q_OBJECT
public:
    static StoreChanges &instance();

signals:
    void changed(const QString &table);
};

} // namespace velmor
