#pragma once

#include "main.h"
#include "models.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmor {

// A client as typed in the client dialog or the picker's new client: `client`
// (keeping its id) holding the four texts, each trimmed at both ends. None
// while the trimmed name is empty: such a form stores nothing.
VELMOR_APP_EXPORT std::optional<Client> typedClient(Client client, const QString &name,
                                                    const QString &phone, const QString &email,
                                                    const QString &address);

// The name of the client fields as the person types it, and what is said
// under it: "Nom obligatoire" once a save was asked with a blank name, until
// a name is typed.
class VELMOR_APP_EXPORT ClientForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)

public:
    using QObject::QObject;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString nameError() const;

    // A save is asked: true when the texts can be kept, else the name is marked.
    Q_INVOKABLE bool accept();

signals:
    void changed();

private:
    QString m_name;
    bool m_saveAsked = false;
};

} // namespace velmor
