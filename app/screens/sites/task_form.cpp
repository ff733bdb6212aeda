/*
 * Holds the task dialog's fields apart from the task they came from. Setting a task copies it and
 * fills the fields; edits stay in the fields until accept() finds a title and writes them back,
 * after which the task property gives the edited record.
 */
#include "task_form.h"

namespace velmor {

namespace {

QVariant dateValue(const std::optional<QDateTime> &date)
{
    return date ? QVariant(*date) : QVariant();
}

std::optional<QDateTime> dateOf(const QVariant &value)
{
    const QDateTime date = value.toDateTime();
    // An empty or unreadable value from QML becomes no date.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

TaskForm::TaskForm(QObject *parent)
    : QObject(parent)
{
}

void TaskForm::setTask(const QVariant &task)
{
    setRecord(task.value<SiteTask>());
}

void TaskForm::setRecord(const SiteTask &task)
{
    m_task = task;
    m_name = task.title;
    m_assignee = task.assignee;
    m_start = task.startDate;
    m_end = task.endDate;
    m_done = task.done;
    // Direct assignment sends no property notification, so the bindings are told here, once every
    // field is in place.
    emit taskChanged();
    emit fieldsChanged();
}

QString TaskForm::title() const
{
    return m_task.id ? QStringLiteral("Modifier la tâche") : QStringLiteral("Nouvelle tâche");
}

QVariant TaskForm::start() const
{
    return dateValue(m_start);
}

void TaskForm::setStart(const QVariant &date)
{
    m_start = dateOf(date);
    emit fieldsChanged();
}

QVariant TaskForm::end() const
{
    return dateValue(m_end);
}

void TaskForm::setEnd(const QVariant &date)
{
    m_end = dateOf(date);
    emit fieldsChanged();
}

QString TaskForm::nameError() const
{
    // A blank title is marked only after a first save attempt, so a new task does not open with an
    // error.
    return m_saveAsked && m_name.trimmed().isEmpty() ? QStringLiteral("Titre obligatoire")
                                                     : QString();
}

bool TaskForm::accept()
{
    // Set before the check, because nameError() stays empty without it.
    m_saveAsked = true;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        emit fieldsChanged(); // the name is marked
        return false;
    }
    // The title check has passed, so from here every field is written; the id is left alone.
    m_task.title = name;
    m_task.assignee = m_assignee.trimmed();
    m_task.startDate = m_start;
    m_task.endDate = m_end;
    m_task.done = m_done;
    emit taskChanged();
    return true;
}

} // namespace velmor
