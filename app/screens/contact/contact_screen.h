#pragma once

#include "main.h"
#include "maker_contacts.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// The maker's card: who ZELMAQ is, its sales and after-sales services, each
// reached by WhatsApp, a call or an e-mail, and its web site. Every action
// hands a link to the system; the page keeps no state.
class VELMOR_APP_EXPORT ContactController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString websiteText READ websiteText CONSTANT)
    // One entry per service, in order: "title", "icon", "description".
    Q_PROPERTY(QVariantList services READ services CONSTANT)

public:
    // The services, in the order of the page.
    enum Service { sales, afterSales };
    Q_ENUM(Service)

    explicit ContactController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    // The build's contacts unless a test hands in others.
    void setContacts(const MakerContacts &contacts) { m_contacts = contacts; }

    QString address() const { return m_contacts.address; }
    QString websiteText() const { return m_contacts.websiteText; }
    QVariantList services() const;

    // Hands `link` to the system; says so when no application took it.
    void open(const QUrl &link);

    // Gestures of the view; `service` is a Service.
    Q_INVOKABLE void whatsAppClicked(int service);
    Q_INVOKABLE void callClicked(int service);
    Q_INVOKABLE void mailClicked(int service);
    Q_INVOKABLE void websiteClicked();

signals:
    void uiChanged();

private:
    QString numberOf(int service) const;

    QPointer<Ui> m_ui;
    MakerContacts m_contacts;
};

} // namespace velmor
