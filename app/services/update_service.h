#pragma once

#include "main.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace velmor {

// A newer build of the program, as the maker's manifest announces it.
struct VELMOR_APP_EXPORT UpdateInfo
{
    QString version;
    QString notes;
    QString url; // the Windows download, an https address

    // "Nouvelle version 1.4.0 disponible".
    QString title() const;
    // The notes and the promise that nothing is lost, or a generic sentence.
    QString message() const;

    bool operator==(const UpdateInfo &) const = default;
};

// Asks the maker's server whether a newer build exists for Windows. The check
// is silent: no answer, an error, an older build or an unusable download
// address all give nothing.
class VELMOR_APP_EXPORT UpdateService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit {15'000};

    // The program's instance: the configured server, a network access of its own.
    explicit UpdateService(QObject *parent = nullptr);
    UpdateService(QNetworkAccessManager *network, const QUrl &server, QObject *parent = nullptr);

    // The newer build, or nothing. Never throws.
    QCoro::Task<std::optional<UpdateInfo>> check();

    // What the manifest `body` offers to a program of build `running`.
    static std::optional<UpdateInfo> offerOf(const QByteArray &body, int running);

    // The limit of the whole exchange (connection, answer and body).
    void setTimeLimit(std::chrono::milliseconds limit);

private:
    QNetworkAccessManager *m_network;
    QUrl m_server;
    std::chrono::milliseconds m_timeLimit = defaultTimeLimit;
};

} // namespace velmor
