#include "store_choice.h"

#include "db.h"

#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <qt6keychain/keychain.h>

namespace velmor {

namespace {

const QString keychainService = QStringLiteral("Velmor Devis");

QString choiceFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("poste.ini"));
}

// Runs `job` to its end; the keychain answers through the event loop.
bool finished(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

} // namespace

StoreChoice StoreChoice::read(const QString &folder)
{
    StoreChoice choice;
    const QString url = qEnvironmentVariable(environmentVariable);
    if (!url.isEmpty()) {
        const std::optional<ServerAddress> server = ServerAddress::fromUrl(url);
        if (!server)
            throw DbError(QStringLiteral("La variable %1 n'est pas l'adresse d'un serveur "
                                         "(postgresql://utilisateur@serveur:5432/base).")
                              .arg(QString::fromLatin1(environmentVariable)));
        choice.engine = StoreEngine::postgresql;
        choice.server = *server;
        choice.fromEnvironment = true;
        return choice;
    }
    const QSettings saved(choiceFile(folder), QSettings::IniFormat);
    if (saved.value(QStringLiteral("base/moteur")).toString() == QLatin1String("postgresql"))
        choice.engine = StoreEngine::postgresql;
    choice.server.host = saved.value(QStringLiteral("serveur/hote")).toString();
    choice.server.port = saved.value(QStringLiteral("serveur/port"), 5432).toInt();
    choice.server.database = saved.value(QStringLiteral("serveur/base")).toString();
    choice.server.user = saved.value(QStringLiteral("serveur/utilisateur")).toString();
    // A mode is kept with the server it was chosen for; a choice kept
    // without a server leaves the next one typed to the safe default.
    const QString tls = saved.value(QStringLiteral("serveur/tls")).toString();
    if (!choice.server.host.isEmpty() && ServerAddress::tlsModes().contains(tls))
        choice.server.tlsMode = tls;
    return choice;
}

void StoreChoice::save(const QString &folder) const
{
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(folder));
    QSettings saved(choiceFile(folder), QSettings::IniFormat);
    saved.setValue(QStringLiteral("base/moteur"),
                   engine == StoreEngine::postgresql ? QStringLiteral("postgresql")
                                                     : QStringLiteral("fichier"));
    saved.setValue(QStringLiteral("serveur/hote"), server.host);
    saved.setValue(QStringLiteral("serveur/port"), server.port);
    saved.setValue(QStringLiteral("serveur/base"), server.database);
    saved.setValue(QStringLiteral("serveur/utilisateur"), server.user);
    saved.setValue(QStringLiteral("serveur/tls"), server.tlsMode);
    saved.sync();
    if (saved.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Le choix de la base de données n'a pas pu être enregistré "
                                     "dans « %1 ».")
                          .arg(QDir::toNativeSeparators(choiceFile(folder))));
}

namespace {

QString &runFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString StoreChoice::dataFolder()
{
    return runFolder();
}

void StoreChoice::setDataFolder(const QString &folder)
{
    runFolder() = folder;
}

QString keptPassword(const ServerAddress &server)
{
    QKeychain::ReadPasswordJob job(keychainService);
    job.setKey(server.shown());
    return finished(job) ? job.textData() : QString();
}

bool keepPassword(const ServerAddress &server)
{
    QKeychain::WritePasswordJob job(keychainService);
    job.setKey(server.shown());
    job.setTextData(server.password);
    return finished(job);
}

} // namespace velmor
