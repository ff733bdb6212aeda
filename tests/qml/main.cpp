#include "main.h"

#include <QLocale>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQuickTest>

// Gives every test engine the program's QML module.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The program's language, as the running program sets it.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        velmor::registerQmlTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine) { velmor::prepareEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(velmor, Setup)

#include "main.moc"
