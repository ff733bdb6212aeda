#pragma once

#include "main.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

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

private:
    explicit Application(QQuickWindow *window);

    // False when not even the error window could be made.
    bool showStartupError(const StartupFailure &failure);
    void followWindowSize();
    void speakFrench(bool french);
    void startBackgroundWorkAfterFirstFrame();

    QPointer<QQuickWindow> m_window;
    QQmlEngine *m_engine = nullptr;
    QQuickItem *m_root = nullptr;
    QTranslator *m_translator = nullptr;
    BackgroundWork *m_backgroundWork = nullptr;
    bool m_failed = false;
};

} // namespace velmor
