#pragma once

#include "main.h"
#include "store_address.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmor {

// The settings page's "Base de données" section: the file of this computer or
// the firm's server (its address, user, password and TLS mode), a test of the
// connection, the choice kept for the next start, and the one-time copy of
// this computer's file to an empty server database.
class VELMOR_APP_EXPORT DatabaseSectionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    // "Serveur partagé" rather than "Fichier sur cet ordinateur".
    Q_PROPERTY(bool onServer READ onServer WRITE setOnServer NOTIFY choiceChanged)
    Q_PROPERTY(QString host MEMBER m_host NOTIFY choiceChanged)
    Q_PROPERTY(QString port MEMBER m_port NOTIFY choiceChanged)
    Q_PROPERTY(QString database MEMBER m_database NOTIFY choiceChanged)
    Q_PROPERTY(QString user MEMBER m_user NOTIFY choiceChanged)
    // Typed here; never read back from the keychain.
    Q_PROPERTY(QString password MEMBER m_password NOTIFY choiceChanged)
    Q_PROPERTY(int tlsMode MEMBER m_tlsMode NOTIFY choiceChanged)
    Q_PROPERTY(QStringList tlsModes READ tlsModes CONSTANT)
    // The risk the chosen TLS mode leaves; empty for verify-full.
    Q_PROPERTY(QString tlsWarning READ tlsWarning NOTIFY choiceChanged)
    // Where this computer keeps the certificate the server's is checked against.
    Q_PROPERTY(QString certificateText READ certificateText CONSTANT)
    // Set by the administrator's environment variable: shown, not changed here.
    Q_PROPERTY(bool fromEnvironment READ fromEnvironment CONSTANT)
    // What this run uses.
    Q_PROPERTY(QString currentText READ currentText CONSTANT)
    // The outcome of the last test, save or copy, and whether it failed.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusFailed READ statusFailed NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    // The copy's share done, 0 to 1; below 0 when no copy runs.
    Q_PROPERTY(double copyProgress READ copyProgress NOTIFY copyProgressChanged)
    // This run works on the file, which can then be copied to a server.
    Q_PROPERTY(bool canCopy READ canCopy CONSTANT)

public:
    explicit DatabaseSectionController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    bool onServer() const { return m_onServer; }
    void setOnServer(bool onServer);
    QStringList tlsModes() const;
    QString tlsWarning() const;
    static QString certificateText();
    bool fromEnvironment() const { return m_fromEnvironment; }
    QString currentText() const;
    QString statusText() const { return m_status; }
    bool statusFailed() const { return m_failed; }
    bool isBusy() const { return m_busy; }
    double copyProgress() const { return m_copyProgress; }
    bool canCopy() const;

    // The server's address as typed; none, with the reason said in the
    // status, when a field is missing or unreadable.
    std::optional<ServerAddress> typedServer();

    QCoro::Task<> testConnection();
    // Keeps the choice for the next start, the password in the keychain.
    void save();
    QCoro::Task<> copyToServer();

    // Gestures of the view.
    Q_INVOKABLE void testClicked();
    Q_INVOKABLE void saveClicked();
    Q_INVOKABLE void copyClicked();

signals:
    void uiChanged();
    void choiceChanged();
    void statusChanged();
    void busyChanged();
    void copyProgressChanged();

private:
    void say(const QString &status, bool failed);
    void setBusy(bool busy);
    void setCopyProgress(double progress);

    QPointer<Ui> m_ui;
    bool m_onServer = false;
    QString m_host;
    QString m_port;
    QString m_database;
    QString m_user;
    QString m_password;
    int m_tlsMode = 1;
    bool m_fromEnvironment = false;
    QString m_status;
    bool m_failed = false;
    bool m_busy = false;
    double m_copyProgress = -1;
};

} // namespace velmor
