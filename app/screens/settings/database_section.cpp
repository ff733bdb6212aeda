/*
 * Lets a person describe a database server, try it, keep it as the store for the next start, and
 * copy the local file into it. The fields start from the saved choice, and testing, saving a
 * server and copying all go through typedServer, which checks them and says what is wrong. None of
 * this changes the store in use: currentText and canCopy describe the running one, while onServer
 * is the choice being edited. Connecting and copying run on a worker, with the outcome and the
 * busy flag set once it is done.
 */
#include "database_section.h"

#include "db.h"
#include "server_copy.h"
#include "sql_dialect.h"
#include "store_choice.h"
#include "store_reader.h"

#include <QSqlQuery>

#include <atomic>

namespace velmor {

namespace {

// Qt finds database connections by name, so each test gets its own: velmor-test-connection-1, then
// -2. The counter is atomic because the name is made on a worker thread.
QString testConnectionName()
{
    static std::atomic<quint64> tests {0};
    return QStringLiteral("velmor-test-connection-%1").arg(++tests);
}

// The server's own words for what it runs, e.g. "PostgreSQL 15.18".
QString serverVersion(const ServerAddress &server)
{
    QSqlDatabase connection
        = SqlDialect::of(StoreEngine::postgresql)
              .open(testConnectionName(), StoreAddress::onServer(server), Access::read);
    // Stays empty when the server accepts the connection but does not answer the query.
    QString version;
    {
        // The inner block destroys the query before the connection is closed, since a query must
        // not outlive the connection it runs on.
        QSqlQuery query(connection);
        if (query.exec(QStringLiteral("SHOW server_version")) && query.next())
            version = query.value(0).toString().section(QLatin1Char(' '), 0, 0);
    }
    SqlDialect::close(connection);
    return version;
}

} // namespace

DatabaseSectionController::DatabaseSectionController(QObject *parent)
    : QObject(parent)
{
    // When the saved choice cannot be read, the fields below are filled from a default StoreChoice
    // and the reason is shown as a failed status, so the section still opens.
    StoreChoice choice;
    try {
        choice = StoreChoice::read(StoreChoice::dataFolder());
    } catch (const DbError &error) {
        m_status = error.sqliteText();
        m_failed = true;
    }
    m_onServer = choice.engine == StoreEngine::postgresql;
    m_fromEnvironment = choice.fromEnvironment;
    m_host = choice.server.host;
    m_port = QString::number(choice.server.port);
    m_database = choice.server.database;
    m_user = choice.server.user;
    // A mode that is not in the list gives -1, which tlsWarning and typedServer both have to cope
    // with.
    m_tlsMode = int(ServerAddress::tlsModes().indexOf(choice.server.tlsMode));
}

void DatabaseSectionController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void DatabaseSectionController::setOnServer(bool onServer)
{
    if (m_onServer == onServer)
        return;
    m_onServer = onServer;
    emit choiceChanged();
}

QStringList DatabaseSectionController::tlsModes() const
{
    return ServerAddress::tlsModes();
}

QString DatabaseSectionController::tlsWarning() const
{
    // An index out of range gives an empty mode, which falls through to the last and most serious
    // warning.
    const QString mode = ServerAddress::tlsModes().value(m_tlsMode);
    if (mode == QLatin1String("verify-full"))
        return {};
    if (mode == QLatin1String("verify-ca"))
        return QStringLiteral("Avec ce mode, un poste qui a un autre certificat signé par la même "
                              "autorité peut se faire passer pour le serveur.");
    return QStringLiteral("Avec ce mode, un poste qui se fait passer pour le serveur peut lire le "
                          "mot de passe et les données.");
}

QString DatabaseSectionController::certificateText()
{
#ifdef Q_OS_WIN
    const QString place = QStringLiteral("%APPDATA%\\postgresql\\root.crt");
#else
    const QString place = QStringLiteral("~/.postgresql/root.crt");
#endif
    return QStringLiteral("Le certificat de l'autorité qui a signé celui du serveur se place "
                          "sur ce poste dans %1.")
        .arg(place);
}

QString DatabaseSectionController::currentText() const
{
    const StoreAddress address = AppDb::instance().address();
    return address.isServer()
        ? QStringLiteral("En ce moment : le serveur %1.").arg(address.server.shown())
        : QStringLiteral("En ce moment : le fichier %1.").arg(address.shown());
}

bool DatabaseSectionController::canCopy() const
{
    // Depends on the store this run works on, not on the choice being edited, so picking the
    // server option in the form does not take the copy away.
    return !AppDb::instance().address().isServer();
}

// Checks the fields in order and says the first problem alone. It writes the status as a side
// effect, so callers just return when they get nothing.
std::optional<ServerAddress> DatabaseSectionController::typedServer()
{
    bool portRead = false;
    // Text such as "abc" leaves portRead false, while "70000" is read but falls outside the range;
    // both give the same message.
    const int port = m_port.trimmed().toInt(&portRead);
    QString missing;
    if (m_host.trimmed().isEmpty())
        missing = QStringLiteral("Indiquez le serveur.");
    else if (!portRead || port < 1 || port > 65535)
        missing = QStringLiteral("Le port est un nombre entre 1 et 65535 (5432 d'ordinaire).");
    else if (m_database.trimmed().isEmpty())
        missing = QStringLiteral("Indiquez la base de données.");
    else if (m_user.trimmed().isEmpty())
        missing = QStringLiteral("Indiquez l'utilisateur.");
    if (!missing.isEmpty()) {
        say(missing, true);
        return std::nullopt;
    }
    ServerAddress server;
    server.host = m_host.trimmed();
    server.port = port;
    server.database = m_database.trimmed();
    server.user = m_user.trimmed();
    // Falls back to ServerAddress's default mode when m_tlsMode is not a valid index.
    server.tlsMode = ServerAddress::tlsModes().value(m_tlsMode, ServerAddress().tlsMode);
    // Comes last because the lookup is given the address filled in above. A typed password wins
    // over the kept one and is not trimmed, as spaces may belong to it.
    server.password = m_password.isEmpty() ? keptPassword(server) : m_password;
    return server;
}

QCoro::Task<> DatabaseSectionController::testConnection()
{
    const std::optional<ServerAddress> server = typedServer();
    if (!server || m_busy)
        co_return;
    setBusy(true);
    say(QStringLiteral("Connexion à %1…").arg(server->shown()), false);
    QString version;
    QString failure;
    // The lambda may capture by reference because these locals stay in the suspended coroutine's
    // frame until the worker is done. The error is turned into text on the worker, and an empty
    // failure means success.
    co_await runOnWorker([&] {
        try {
            version = serverVersion(*server);
        } catch (const DbError &error) {
            failure = error.sqliteText().trimmed();
        }
    });
    setBusy(false);
    if (failure.isEmpty())
        say(QStringLiteral("Connexion réussie : PostgreSQL %1.").arg(version), false);
    else
        say(QStringLiteral("Connexion impossible : %1").arg(failure), true);
}

void DatabaseSectionController::save()
{
    StoreChoice choice;
    if (m_onServer) {
        const std::optional<ServerAddress> server = typedServer();
        if (!server)
            return;
        choice.engine = StoreEngine::postgresql;
        choice.server = *server;
    } else {
        // Choosing the file still stores these server fields as typed, without checking them, so
        // they can be shown again later.
        choice.server.host = m_host.trimmed();
        choice.server.database = m_database.trimmed();
        choice.server.user = m_user.trimmed();
    }
    try {
        // The choice is written before the password is kept: if writing fails, the keychain is not
        // touched.
        choice.save(StoreChoice::dataFolder());
    } catch (const DbError &error) {
        say(error.sqliteText(), true);
        return;
    }
    QString status = QStringLiteral("Choix enregistré : il prendra effet au prochain démarrage.");
    // An empty field means the password was not retyped, so whatever is already kept stays.
    if (m_onServer && !m_password.isEmpty()) {
        ServerAddress kept = choice.server;
        kept.password = m_password;
        // A keychain that does not answer does not undo the saved choice; the status just gains a
        // sentence.
        if (!keepPassword(kept))
            status += QStringLiteral(" Aucun trousseau du système ne répond : le mot de passe "
                                     "sera demandé à chaque démarrage.");
    }
    say(status, false);
}

QCoro::Task<> DatabaseSectionController::copyToServer()
{
    const std::optional<ServerAddress> server = typedServer();
    if (!server || m_busy || !canCopy())
        co_return;
    const QPointer<Ui> ui = m_ui;
    if (!ui)
        co_return;
    const bool confirmed = co_await ui->confirm(
        QStringLiteral("Copier toutes les données de cet ordinateur dans la base %1 ? La base doit "
                       "être vide ; le fichier de cet ordinateur reste tel qu'il est.")
            .arg(server->shown()),
        QStringLiteral("Copier"));
    if (!confirmed)
        co_return;
    // The page may be closed during a long copy, which destroys this controller while the worker
    // goes on. The guard is what the code after the wait tests before touching a member.
    const QPointer<DatabaseSectionController> self = this;
    setBusy(true);
    // Zero or more means a copy is running; it goes back to -1 at the end, whether the copy
    // succeeded or not.
    setCopyProgress(0);
    say(QStringLiteral("Copie en cours…"), false);
    const QString file = AppDb::instance().filePath();
    CopiedRows copied;
    QString failure;
    co_await runOnWorker([&] {
        try {
            copied = copyFileToServer(file, *server, [&](qint64 done, qint64 total) {
                // Progress is reported from the worker, so the update is handed over to the
                // controller's own thread. 250 rows of 1000 give 0.25, and a total of 0 gives 1,
                // which avoids a division by zero.
                QMetaObject::invokeMethod(self, [self, done, total] {
                    if (self)
                        self->setCopyProgress(total > 0 ? double(done) / double(total) : 1);
                });
            });
        } catch (const DbError &error) {
            failure = error.sqliteText().trimmed();
        }
    });
    if (!self)
        co_return;
    setBusy(false);
    setCopyProgress(-1);
    if (!failure.isEmpty()) {
        say(QStringLiteral("Copie impossible : %1").arg(failure), true);
        co_return;
    }
    say(QStringLiteral("Copie terminée : %1 lignes dans %2 tables, comptées des deux côtés. "
                       "Choisissez « Serveur partagé » et enregistrez pour travailler sur le "
                       "serveur au prochain démarrage.")
            .arg(copied.rows)
            .arg(copied.tables),
        false);
}

void DatabaseSectionController::testClicked()
{
    // The task is dropped: it starts at once, runs up to its first wait inside this call, and
    // continues by itself.
    testConnection();
}

void DatabaseSectionController::saveClicked()
{
    save();
}

void DatabaseSectionController::copyClicked()
{
    copyToServer();
}

void DatabaseSectionController::say(const QString &status, bool failed)
{
    // Both values are set before the single signal, so a binding never sees a new text with the
    // old failure flag.
    m_status = status;
    m_failed = failed;
    emit statusChanged();
}

void DatabaseSectionController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void DatabaseSectionController::setCopyProgress(double progress)
{
    m_copyProgress = progress;
    emit copyProgressChanged();
}

} // namespace velmor
