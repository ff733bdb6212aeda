#pragma once

#include "main.h"
#include "models_site.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// What the task dialog edits: one task's fields as the person sets them, and
// what "Enregistrer" makes of them. The dialog binds its fields here and
// closes with `task` once accept() agrees.
class VELMOR_APP_EXPORT TaskForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The task (a SiteTask); setting it fills the fields.
    Q_PROPERTY(QVariant task READ task WRITE setTask NOTIFY taskChanged)
    Q_PROPERTY(QString title READ title NOTIFY taskChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    // "Titre obligatoire" once a save was refused for a blank title, until one is typed.
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldsChanged)
    Q_PROPERTY(QString assignee MEMBER m_assignee NOTIFY fieldsChanged)
    // A Date, or null for none.
    Q_PROPERTY(QVariant start READ start WRITE setStart NOTIFY fieldsChanged)
    Q_PROPERTY(QVariant end READ end WRITE setEnd NOTIFY fieldsChanged)
    Q_PROPERTY(bool done MEMBER m_done NOTIFY fieldsChanged)

public:
    explicit TaskForm(QObject *parent = nullptr);

    QVariant task() const { return QVariant::fromValue(m_task); }
    void setTask(const QVariant &task);
    const SiteTask &record() const { return m_task; }
    void setRecord(const SiteTask &task);
    QString title() const;
    QVariant start() const;
    void setStart(const QVariant &date);
    QVariant end() const;
    void setEnd(const QVariant &date);

    // Writes the fields into the task: title and assignee trimmed, the dates
    // and the done flag. False, with nothing written, while the title is blank.
    Q_INVOKABLE bool accept();
    QString nameError() const;

signals:
    void taskChanged();
    void fieldsChanged();

private:
    SiteTask m_task;
    QString m_name;
    bool m_saveAsked = false; // accept() was called
    QString m_assignee;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    bool m_done = false;
};

} // namespace velmor
