#pragma once

#include "main.h"
#include "store_address.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QTranslator;

namespace velmor {

class BackgroundWork;

// One step of the start-up sequence: what it does, in words for the error
// window, and the work itself, which throws on failure.
struct StartupStep
{
    QString name;
    std::function<void()> run;
};

// Why the program could not start, as the error window shows it: the error
// itself and the trail of where it happened (the step, and for the database
// the statement that failed).
struct StartupFailure
{
    QString error;
    QString trail;
};

// Runs the steps in order and stops at the first that throws.
VELMOR_APP_EXPORT std::optional<StartupFailure> runStartupSteps(const QList<StartupStep> &steps);

// The program inside the host's window: the QML engine, the root item (the
// shell, or the start-up error when the start failed) and the shell's
// background work, started once the shell's first frame is drawn.
class VELMOR_APP_EXPORT Application : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program's start, handed to its start-up pages.")
public:
    // Opens the store (in `dataDirectory`, or the user's data folder when
    // empty), loads the settings and fills `window` with the shell, or with
    // the start-up error when any of that fails. The window's content is
    // complete on return, so the window can be shown at once without a blank
    // first frame. Null when not even the error could be shown.
    static Application *start(QQuickWindow *window, const QString &dataDirectory = {});
    ~Application() override;

    QQmlEngine *engine() const;
    QQuickItem *rootItem() const;
    bool failedToStart() const;
    BackgroundWork *backgroundWork() const;

    // What the start-up pages offer when the store is on a server: connect
    // with the password typed (kept in memory, and in the keychain when one
    // answers), try again, ask for the password, or open the file of this
    // computer for this run.
    Q_INVOKABLE void connectWithPassword(const QString &password);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void askPassword();
    Q_INVOKABLE void openLocalFile();

private:
    explicit Application(QQuickWindow *window);

    // Opens the store this workstation chose, or asks for its password first.
    // False when not even the error window could be shown.
    bool begin();
    // Opens the store (the file, or `server`), loads the settings and shows
    // the shell, or the start-up error.
    bool openStore(const std::optional<ServerAddress> &server);
    void askPassword(const QString &error);
    // Shows the component `name` in place of the root item.
    void showRoot(const QString &name, const QVariantMap &properties);
    // False when not even the error window could be made.
    bool showStartupError(const StartupFailure &failure, bool serverFailed = false);
    void followWindowSize();
    // Deletes the pages of the shell's stack, before the shell itself.
    void deletePages();
    void speakFrench(bool french);
    void startBackgroundWorkAfterFirstFrame();

    QPointer<QQuickWindow> m_window;
    QString m_dataDirectory; // as given: empty for the user's data folder
    QString m_folder; // the data folder itself
    std::optional<ServerAddress> m_server; // the chosen server, once its password is known
    QString m_failure; // what the last start-up error said
    QQmlEngine *m_engine = nullptr;
    QQuickItem *m_root = nullptr;
    QTranslator *m_translator = nullptr;
    BackgroundWork *m_backgroundWork = nullptr;
    bool m_failed = false;
};

} // namespace velmor
