#include "startup.h"

#include "background_work.h"
#include "backup_service.h"
#include "db.h"
#include "qml_module.h"
#include "qml_ui.h"
#include "settings.h"
#include "standard_dirs.h"
#include "store_choice.h"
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
            QString trail
                = where + QStringLiteral("\nErreur de la base de données : ") + error.sqliteText();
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
    // The items go before the engine that runs their bindings; the stack's
    // pages before the rest of them.
    deletePages();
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
    app->m_dataDirectory = dataDirectory;
    app->m_folder = dataDirectory.isEmpty() ? QtStandardDirs().data() : dataDirectory;
    StoreChoice::setDataFolder(app->m_folder);
    if (!app->begin()) {
        delete app;
        return nullptr;
    }
    return app;
}

bool Application::begin()
{
    StoreChoice choice;
    try {
        choice = StoreChoice::read(m_folder);
    } catch (const DbError &error) {
        return showStartupError(
            {describe(error), QStringLiteral("Lecture du choix de la base de données")});
    }
    if (choice.engine == StoreEngine::sqlite)
        return openStore(std::nullopt);
    ServerAddress server = choice.server;
    if (server.password.isEmpty())
        server.password = keptPassword(server);
    m_server = server;
    if (server.password.isEmpty()) {
        askPassword(QString());
        return true;
    }
    return openStore(server);
}

bool Application::openStore(const std::optional<ServerAddress> &server)
{
    const QString opening = server
        ? QStringLiteral("ouverture de la base de données sur le serveur %1").arg(server->shown())
        : QStringLiteral("ouverture de la base de données (AppDb::init) dans %1")
              .arg(QDir::toNativeSeparators(m_folder));
    std::optional<StartupFailure> failure = runStartupSteps({
        {opening,
         [&] {
             if (server)
                 AppDb::instance().initAt(StoreAddress::onServer(*server));
             else
                 AppDb::instance().init(m_dataDirectory);
         }},
        {QStringLiteral("chargement des paramètres (Settings::load)"),
         [] { Settings::instance().load(); }},
        {QStringLiteral("chargement de l'interface (VelmorApp.qml)"),
         [this] {
             speakFrench(true);
             showRoot(QStringLiteral("VelmorApp"), {});
         }},
    });
    if (failure)
        return showStartupError(*failure, server && !AppDb::instance().isOpen());
    m_failed = false;
    startBackgroundWorkAfterFirstFrame();
    return true;
}

void Application::askPassword(const QString &error)
{
    speakFrench(true);
    try {
        showRoot(QStringLiteral("ServerPasswordApp"),
                 {{QStringLiteral("server"), m_server->shown()},
                  {QStringLiteral("errorText"), error},
                  {QStringLiteral("startup"), QVariant::fromValue<QObject *>(this)}});
    } catch (const std::runtime_error &failure) {
        showStartupError({describe(failure), QStringLiteral("ServerPasswordApp.qml")});
    }
}

// The pages call these from their own handlers: the page is replaced once
// the handler has returned.
void Application::connectWithPassword(const QString &password)
{
    QMetaObject::invokeMethod(
        this,
        [this, password] {
            m_server->password = password;
            openStore(m_server);
            if (AppDb::instance().isOpen())
                keepPassword(*m_server);
            else if (m_failed)
                // A password mistyped is typed again, with the server's reason.
                askPassword(m_failure);
        },
        Qt::QueuedConnection);
}

void Application::retry()
{
    QMetaObject::invokeMethod(
        this, [this] { begin(); }, Qt::QueuedConnection);
}

void Application::askPassword()
{
    QMetaObject::invokeMethod(
        this, [this] { askPassword(QString()); }, Qt::QueuedConnection);
}

void Application::openLocalFile()
{
    QMetaObject::invokeMethod(
        this, [this] { openStore(std::nullopt); }, Qt::QueuedConnection);
}

void Application::showRoot(const QString &name, const QVariantMap &properties)
{
    QQuickItem *root = createRoot(*m_engine, *m_window, name, properties);
    if (m_root)
        m_root->deleteLater();
    m_root = root;
    followWindowSize();
}

bool Application::showStartupError(const StartupFailure &failure, bool serverFailed)
{
    // The error window keeps the toolkit's own default texts.
    speakFrench(false);
    m_failed = true;
    m_failure = failure.error;
    QVariantMap properties
        = {{QStringLiteral("errorText"), failure.error}, {QStringLiteral("trail"), failure.trail}};
    if (serverFailed)
        properties.insert(QStringLiteral("startup"), QVariant::fromValue<QObject *>(this));
    try {
        showRoot(QStringLiteral("StartupErrorApp"), properties);
        return true;
    } catch (const std::runtime_error &error) {
        // Nothing can be shown: the reasons go to the standard error stream.
        qCritical("%s\n%s\n%s", qUtf8Printable(failure.error), qUtf8Printable(failure.trail),
                  error.what());
        return false;
    }
}

void Application::deletePages()
{
    // Each page is deleted as a page popped while the program runs is, with
    // every item around it whole. A stack destroyed with its pages would let
    // go of each one on its way out (hide it, give it back its own size),
    // which lays the page out again while the items around it are already
    // being destroyed.
    auto *stack = m_root ? m_root->property("stack").value<QQuickItem *>() : nullptr;
    if (!stack)
        return;
    // Guarded: a page may own another item of the stack and delete it first.
    QList<QPointer<QQuickItem>> pages;
    for (QQuickItem *page : stack->childItems())
        pages << page;
    for (const QPointer<QQuickItem> &page : std::as_const(pages))
        delete page.data();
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
