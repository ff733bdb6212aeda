#pragma once

#include "backup_service.h"
#include "main.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmor {

// The settings page's "Sauvegarde" section: when the last automatic copy was
// written and where, why it failed if it did, a copy saved where the person
// says, and the restore of a copy in place of the store. A copy or a restore
// started here belongs to the program: it goes on when the page is left, its
// outcome is told through the program's Ui, and a section opened meanwhile
// shows it running.
class VELMOR_APP_EXPORT BackupSectionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(velmor::BackupService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(QString lastCopyText READ lastCopyText NOTIFY copiesChanged)
    Q_PROPERTY(QString folderText READ folderText NOTIFY copiesChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureChanged)
    // While a copy or a restore runs, started here or elsewhere: the buttons
    // wait, and the section says what runs.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString workText READ workText NOTIFY busyChanged)
    // The store is on a server: its administrator keeps the copies.
    Q_PROPERTY(bool onServer READ onServer CONSTANT)

public:
    using QObject::QObject;

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    BackupService *service() const { return m_service; }
    void setService(BackupService *service);
    QString lastCopyText() const;
    QString folderText() const;
    QString failureText() const;
    bool isBusy() const;
    QString workText() const;
    bool onServer() const;

    // Asks where, then writes a copy of the store there.
    QCoro::Task<> saveNow();
    // Asks for a file, tells what it holds and which invoices and credit
    // notes issued since it the restore removes, and, once confirmed, puts it
    // in place of the store. A file that is not a readable backup changes
    // nothing.
    QCoro::Task<> restoreBackup();

    // Gestures of the view.
    Q_INVOKABLE void openFolderClicked();
    Q_INVOKABLE void saveNowClicked();
    Q_INVOKABLE void restoreClicked();

signals:
    void uiChanged();
    void serviceChanged();
    void copiesChanged();
    void failureChanged();
    void busyChanged();

private:
    QPointer<Ui> m_ui;
    QPointer<BackupService> m_service;
};

} // namespace velmor
