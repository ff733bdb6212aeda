/*
 * Holds the site dialog's fields apart from the record they came from, so that half-typed text
 * never reaches the record. Setting a site copies it whole and spreads it over the fields. Edits
 * then change the fields alone until accept() checks them and writes them all back in one go,
 * after which the site property gives the edited record.
 */
#include "site_form.h"

#include "format.h"

#include <algorithm>

namespace velmor {

namespace {

std::optional<QDateTime> dateOf(const QVariant &value)
{
    const QDateTime date = value.toDateTime();
    // An undefined or unreadable value from QML converts to an invalid QDateTime, which is kept as
    // no date.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QVariant valueOf(const std::optional<QDateTime> &date)
{
    return date ? QVariant(*date) : QVariant();
}

} // namespace

SiteForm::SiteForm(QObject *parent)
    : QObject(parent)
{
}

QString SiteForm::budgetText(double budget)
{
    return budget == 0 ? QString() : number(2, budget).remove(QLatin1Char(' '));
}

QVariant SiteForm::site() const
{
    return QVariant::fromValue(m_site);
}

void SiteForm::setSite(const QVariant &site)
{
    setRecord(site.value<Site>());
}

void SiteForm::setRecord(const Site &site)
{
    // The whole record is kept, so what has no field here, such as the id, survives the edit.
    m_site = site;
    m_name = site.name;
    m_client = site.clientName;
    m_phone = site.clientPhone;
    m_address = site.address;
    m_budget = budgetText(site.budget);
    m_currency = site.currency;
    m_notes = site.notes;
    m_start = site.startDate;
    m_end = site.endDate;
    // A position in siteStatuses, the order statusLabels() also follows: the second status gives
    // 1. A status not in the list gives the list's size.
    m_statusIndex = int(std::find(siteStatuses.begin(), siteStatuses.end(), site.status)
                        - siteStatuses.begin());
    // The members were assigned directly, which skips the notification a write through a MEMBER
    // property sends, so each group is announced here.
    emit siteChanged();
    emit fieldsChanged();
    emit datesChanged();
}

QString SiteForm::title() const
{
    return m_site.id ? QStringLiteral("Modifier le chantier") : QStringLiteral("Nouveau chantier");
}

QVariant SiteForm::start() const
{
    return valueOf(m_start);
}

void SiteForm::setStart(const QVariant &date)
{
    m_start = dateOf(date);
    emit datesChanged();
}

QVariant SiteForm::end() const
{
    return valueOf(m_end);
}

void SiteForm::setEnd(const QVariant &date)
{
    m_end = dateOf(date);
    emit datesChanged();
}

QStringList SiteForm::statusLabels()
{
    QStringList labels;
    for (SiteStatus status : siteStatuses)
        labels << label(status);
    return labels;
}

QString SiteForm::budgetError() const
{
    return numberError(m_budget);
}

QString SiteForm::nameError() const
{
    return m_saveAsked && m_name.trimmed().isEmpty() ? QStringLiteral("Nom obligatoire")
                                                     : QString();
}

QString SiteForm::accept()
{
    m_saveAsked = true;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        emit fieldsChanged(); // the name is marked
        return QStringLiteral("Donnez un nom au chantier.");
    }
    // Both refusals come before the first write to m_site, so a refused save leaves the record as
    // it was.
    const std::optional<double> budget = parseNum(m_budget);
    if (!budget)
        return QStringLiteral("Le budget n’est pas un nombre lisible (ex. 1 234,50).");
    const QString currency = m_currency.trimmed().toUpper();
    m_site.name = name;
    m_site.clientName = m_client.trimmed();
    m_site.clientPhone = m_phone.trimmed();
    m_site.address = m_address.trimmed();
    m_site.notes = m_notes.trimmed();
    m_site.startDate = m_start;
    m_site.endDate = m_end;
    m_site.budget = *budget;
    m_site.currency = currency.isEmpty() ? QStringLiteral("USD") : currency;
    // The clamp keeps at() within the list: with four statuses, -1 (nothing picked) becomes 0 and
    // 4 becomes 3.
    m_site.status = siteStatuses.at(std::clamp(m_statusIndex, 0, int(siteStatuses.size()) - 1));
    emit siteChanged();
    return {};
}

} // namespace velmor
