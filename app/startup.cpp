#include "startup.h"

#include "background_work.h"
#include "backup_service.h"
#include "db.h"
#include "qml_module.h"
#include "qml_ui.h"
#include "settings.h"
#include "standard_dirs.h"
#include "sync_service.h"
#include "update_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>

#include <stdexcept>

namespace velmor {

namespace {

const QColor windowColor(0xF5, 0xF7, 0xFA);

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The component `name` of the module, created in `window` with `properties`.
// Throws std::runtime_error with the QML errors.
QQuickItem *createRoot(QQmlEngine &engine, QQuickWindow &window, const QString &name,
                       const QVariantMap &properties)
{
    QQmlComponent component(&engine, componentUrl(name));
    QObject *object = component.isReady() ? component.beginCreate(engine.rootContext()) : nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item) {
        component.setInitialProperties(item, properties);
        // In the window, at its size, before its bindings run: popups find the
        // overlay and the shell lays out once for the right width.
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        component.completeCreate();
    }
    if (!item || component.isError()) {
        delete object;
        throw std::runtime_error(component.errorString().trimmed().toStdString());
    }
    return item;
}

} // namespace

std::optional<StartupFailure> runStartupSteps(const QList<StartupStep> &steps)
{
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString where = QStringLiteral("Étape %1 sur %2 : %3")
                                  .arg(i + 1)
                                  .arg(steps.size())
                                  .arg(steps[i].name);
        try {
            steps[i].run();
        } catch (const DbError &error) {
            QString trail = where + QStringLiteral("\nErreur SQLite : ") + error.sqliteText();
            if (!error.statement().isEmpty())
                trail += QStringLiteral("\nInstruction : ") + error.statement();
            return StartupFailure {describe(error), trail};
        } catch (const std::exception &error) {
            return StartupFailure {describe(error), where};
        }
    }
    return std::nullopt;
}

Application::Application(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
}

Application::~Application()
{
    // The items go before the engine that runs their bindings.
    delete m_root;
    delete m_backgroundWork;
    delete m_engine;
    speakFrench(false);
    // Closed here, while Qt is still up: a connection left to the end of the
    // process would be closed after the SQL module's own clean-up.
    AppDb::instance().close();
}

Application *Application::start(QQuickWindow *window, const QString &dataDirectory)
{
    registerQmlTypes();
    if (QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    auto *app = new Application(window);
    app->m_engine = new QQmlEngine(app);
    prepareEngine(*app->m_engine);
    window->setColor(windowColor);

    const QString folder = dataDirectory.isEmpty() ? QtStandardDirs().data() : dataDirectory;
    std::optional<StartupFailure> failure = runStartupSteps({
        {QStringLiteral("ouverture de la base de données (AppDb::init) dans %1")
             .arg(QDir::toNativeSeparators(folder)),
         [&] { AppDb::instance().init(dataDirectory); }},
        {QStringLiteral("chargement des paramètres (Settings::load)"),
         [] { Settings::instance().load(); }},
        {QStringLiteral("chargement de l'interface (VelmorApp.qml)"),
         [app, window] {
             app->speakFrench(true);
             app->m_root = createRoot(*app->m_engine, *window, QStringLiteral("VelmorApp"), {});
         }},
    });
    if (failure && !app->showStartupError(*failure)) {
        delete app;
        return nullptr;
    }
    if (!failure)
        app->startBackgroundWorkAfterFirstFrame();
    app->followWindowSize();
    return app;
}

bool Application::showStartupError(const StartupFailure &failure)
{
    // The error window keeps the toolkit's own default texts.
    speakFrench(false);
    m_failed = true;
    try {
        m_root = createRoot(*m_engine, *m_window, QStringLiteral("StartupErrorApp"),
                            {{QStringLiteral("errorText"), failure.error},
                             {QStringLiteral("trail"), failure.trail}});
        return true;
    } catch (const std::runtime_error &error) {
        // Nothing can be shown: the reasons go to the standard error stream.
        qCritical("%s\n%s\n%s", qUtf8Printable(failure.error), qUtf8Printable(failure.trail),
                  error.what());
        return false;
    }
}

void Application::followWindowSize()
{
    // The window's size, not its content item's: that one follows only once shown.
    QQuickItem *root = m_root;
    root->setSize(m_window->size());
    connect(m_window, &QWindow::widthChanged, root, [root](int width) { root->setWidth(width); });
    connect(m_window, &QWindow::heightChanged, root,
            [root](int height) { root->setHeight(height); });
}

QQmlEngine *Application::engine() const
{
    return m_engine;
}

QQuickItem *Application::rootItem() const
{
    return m_root;
}

bool Application::failedToStart() const
{
    return m_failed;
}

BackgroundWork *Application::backgroundWork() const
{
    return m_backgroundWork;
}

void Application::speakFrench(bool french)
{
    if (french == (m_translator != nullptr))
        return;
    if (!french) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
        QLocale::setDefault(QLocale::system());
        return;
    }
    const QLocale locale(QLocale::French, QLocale::France);
    QLocale::setDefault(locale);
    m_engine->setUiLanguage(QStringLiteral("fr"));
    m_translator = new QTranslator(this);
    // Without the file the toolkit keeps its English texts; the program still works.
    if (m_translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_translator);
}

void Application::startBackgroundWorkAfterFirstFrame()
{
    auto *ui = m_engine->singletonInstance<QmlUi *>(qmlTypeId("Velmor", 1, 0, "AppUi"));
    auto *sync = m_engine->singletonInstance<SyncService *>(qmlTypeId("Velmor", 1, 0, "AppSync"));
    auto *updates = new UpdateService(this);
    auto *backup
        = m_engine->singletonInstance<BackupService *>(qmlTypeId("Velmor", 1, 0, "AppBackup"));
    m_backgroundWork
        = new BackgroundWork(shellBackgroundSteps(*ui, *sync, *updates, *backup), this);
    // frameSwapped comes from the render thread: the start is queued to this one.
    connect(m_window, &QQuickWindow::frameSwapped, m_backgroundWork, &BackgroundWork::start,
            Qt::SingleShotConnection);
}

} // namespace velmor
