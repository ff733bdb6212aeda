#pragma once

#include "main.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <chrono>

class QNetworkAccessManager;

namespace velmor {

// Brings the maker's catalogue into the store: a conditional download of the
// catalogue workbook from the maker's server, which replaces the maker's
// articles when it has changed. One download runs at a time in the whole
// program, whoever asks.
//
// QML reaches the program's one instance as the singleton `AppSync`; the
// catalogue screen's controller receives it as a property, and tests make
// their own with a server of their own.
class VELMOR_APP_EXPORT SyncService : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppSync)
    QML_SINGLETON

public:
    static constexpr std::chrono::milliseconds defaultTimeLimit {40'000};

    // The program's instance: the configured server, a network access of its own.
    explicit SyncService(QObject *parent = nullptr);
    SyncService(QNetworkAccessManager *network, const QUrl &server, QObject *parent = nullptr);

    // Downloads the catalogue when it changed and stores it; gives the
    // sentence for the person. Never throws.
    QCoro::Task<QString> syncCatalogFile();

    // Whether a download runs, started by any instance.
    static bool isRunning();

    // The limit of the whole exchange (connection, answer and body).
    void setTimeLimit(std::chrono::milliseconds limit);

signals:
    // A download of this instance has replaced the maker's articles.
    void catalogStored();

private:
    QNetworkAccessManager *m_network;
    QUrl m_server;
    std::chrono::milliseconds m_timeLimit = defaultTimeLimit;
};

} // namespace velmor
