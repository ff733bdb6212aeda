/*
 * Builds the entries of the contact page from fixed texts and turns a tap on one into a link for
 * the system. The service number sent by the view picks both the card and the phone number, and
 * open() is the common way out, with a toast when the link is not taken. setUi() has to be called
 * before the first tap.
 */
#include "contact_screen.h"

#include "links.h"

namespace velmor {

namespace {

struct ServiceCard
{
    QString title;
    QString icon;
    QString description;
    QString whatsAppMessage;
};

const ServiceCard &cardOf(int service)
{
    // Built once, on the first call, so the references handed out stay valid until the program
    // ends.
    static const ServiceCard cards[] {
        {QStringLiteral("Service commercial"), QStringLiteral("storefront"),
         QStringLiteral("Prix, disponibilité, commandes, devis matériel, livraison."),
         QStringLiteral("Bonjour ZELMAQ, je vous contacte depuis Velmor.")},
        {QStringLiteral("Service après-vente"), QStringLiteral("build"),
         QStringLiteral("Garantie, pannes, retours, assistance technique."),
         QStringLiteral("Bonjour SAV ZELMAQ, j'ai besoin d'assistance (depuis Velmor).")},
    };
    // A number other than afterSales falls back to sales, as it does in numberOf(), so the message
    // and the number dialled agree.
    return cards[service == ContactController::afterSales ? 1 : 0];
}

} // namespace

// The address and website text are CONSTANT properties, so other contacts must be set before the
// view reads them.
ContactController::ContactController(QObject *parent)
    : QObject(parent)
    , m_contacts(MakerContacts::configured())
{
}

void ContactController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

QVariantList ContactController::services() const
{
    QVariantList list;
    for (const int service : {sales, afterSales}) {
        const ServiceCard &card = cardOf(service);
        // The WhatsApp message stays out of the map: the view sends back only the service number.
        list << QVariantMap {{QStringLiteral("title"), card.title},
                             {QStringLiteral("icon"), card.icon},
                             {QStringLiteral("description"), card.description}};
    }
    return list;
}

void ContactController::open(const QUrl &link)
{
    if (!m_ui->openLink(link))
        m_ui->toast(QStringLiteral("Impossible d'ouvrir l'application."));
}

void ContactController::whatsAppClicked(int service)
{
    open(whatsAppLink(numberOf(service), cardOf(service).whatsAppMessage));
}

void ContactController::callClicked(int service)
{
    open(phoneLink(numberOf(service)));
}

void ContactController::mailClicked(int service)
{
    // Both services share one e-mail address; the card's title tells them apart.
    open(mailLink(m_contacts.email, cardOf(service).title));
}

void ContactController::websiteClicked()
{
    open(QUrl(m_contacts.website));
}

QString ContactController::numberOf(int service) const
{
    return service == afterSales ? m_contacts.afterSalesNumber : m_contacts.salesNumber;
}

} // namespace velmor
