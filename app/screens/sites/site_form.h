#pragma once

#include "main.h"
#include "models_site.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// What the site dialog edits: the fields of one site as the person types and
// picks them, and what "Enregistrer" makes of them. The dialog binds its
// fields to these properties and closes with `site` once accept() agrees.
class VELMOR_APP_EXPORT SiteForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The site (a Site); setting it fills the fields.
    Q_PROPERTY(QVariant site READ site WRITE setSite NOTIFY siteChanged)
    Q_PROPERTY(QString title READ title NOTIFY siteChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    // "Nom obligatoire" once a save was refused for a blank name, until one is typed.
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldsChanged)
    Q_PROPERTY(QString client MEMBER m_client NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY fieldsChanged)
    Q_PROPERTY(QString budget MEMBER m_budget NOTIFY fieldsChanged)
    // Why the budget cannot be read, shown under its field; empty when it can.
    Q_PROPERTY(QString budgetError READ budgetError NOTIFY fieldsChanged)
    Q_PROPERTY(QString currency MEMBER m_currency NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY fieldsChanged)
    // A Date, or undefined for none.
    Q_PROPERTY(QVariant start READ start WRITE setStart NOTIFY datesChanged)
    Q_PROPERTY(QVariant end READ end WRITE setEnd NOTIFY datesChanged)
    // The index of the status in statusLabels.
    Q_PROPERTY(int statusIndex MEMBER m_statusIndex NOTIFY fieldsChanged)
    // "À venir", "En cours", "Suspendu", "Terminé".
    Q_PROPERTY(QStringList statusLabels READ statusLabels CONSTANT)

public:
    explicit SiteForm(QObject *parent = nullptr);

    // The budget as its field first shows it: two decimals after a comma and
    // no blanks ("1234,50"), or empty for 0.
    static QString budgetText(double budget);

    QVariant site() const;
    void setSite(const QVariant &site);
    const Site &record() const { return m_site; }
    void setRecord(const Site &site);
    QString title() const;
    QVariant start() const;
    void setStart(const QVariant &date);
    QVariant end() const;
    void setEnd(const QVariant &date);
    static QStringList statusLabels();
    QString budgetError() const;

    // Writes the fields into the site (texts trimmed, the budget read as
    // typed, the currency in capitals or "USD") and gives an empty text.
    // While the name is blank or the budget cannot be read it writes nothing
    // and gives what to tell the person.
    Q_INVOKABLE QString accept();
    QString nameError() const;

signals:
    void siteChanged();
    void fieldsChanged();
    void datesChanged();

private:
    Site m_site;
    QString m_name;
    bool m_saveAsked = false; // accept() was called
    QString m_client;
    QString m_phone;
    QString m_address;
    QString m_budget;
    QString m_currency;
    QString m_notes;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    int m_statusIndex = 0;
};

} // namespace velmor
