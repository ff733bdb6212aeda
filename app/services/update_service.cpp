#include "update_service.h"

#include "config.h"
#include "maker_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QNetworkAccessManager>

namespace velmor {

namespace {

const QString manifestPath = QStringLiteral("/velmor/version.json");
// A manifest is a few lines of text.
constexpr qint64 maxManifestBytes = 1'000'000;

// The top-level members of the valid JSON object `json` whose value is a
// number, as written: the parser reads 5.0 and 5 alike, the manifest's rules
// do not (a build of 5.0 is not a whole number).
QHash<QString, QByteArray> numbersAsWritten(const QByteArray &json)
{
    QHash<QString, QByteArray> numbers;
    int depth = 0;
    QString key; // the last member name read at the top level
    bool valueNext = false; // after a top-level member's colon
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            const qsizetype start = i;
            for (++i; i < json.size() && json.at(i) != '"'; ++i) {
                if (json.at(i) == '\\')
                    ++i;
            }
            if (depth == 1 && !valueNext) {
                const QByteArray quoted = json.mid(start, i - start + 1);
                const QJsonArray name = QJsonDocument::fromJson('[' + quoted + ']').array();
                key = name.isEmpty() ? QString() : name.at(0).toString();
            }
            valueNext = false;
        } else if (c == '{' || c == '[') {
            ++depth;
            valueNext = false;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ':') {
            valueNext = depth == 1;
        } else if (c == ',') {
            valueNext = false;
        } else if (valueNext && (c == '-' || (c >= '0' && c <= '9'))) {
            qsizetype end = i;
            while (end < json.size() && QByteArrayView("+-.eE0123456789").contains(json.at(end)))
                ++end;
            numbers.insert(key, json.mid(i, end - i));
            i = end - 1;
            valueNext = false;
        }
    }
    return numbers;
}

// A member as text: absent or null is empty, a truth value "true" or
// "false", a number as written when whole, else with a fraction ("5.0").
QString textOf(const QJsonValue &value, const QByteArray &written)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        if (!written.contains('.') && !written.contains('e') && !written.contains('E'))
            return QString::fromLatin1(written);
        QString text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        return {};
    }
}

qint64 wholeNumberOf(const QString &text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

// Only a web download is opened: a manifest must never make the program open
// a file of this machine, a program or a link of another kind.
bool isWebDownload(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

QString UpdateInfo::title() const
{
    return QStringLiteral("Nouvelle version ") + version + QStringLiteral(" disponible");
}

QString UpdateInfo::message() const
{
    if (notes.isEmpty())
        return QStringLiteral("Une mise à jour de Velmor Devis est disponible. Vos devis et "
                              "réglages sont conservés.");
    return notes + QStringLiteral("\n\nVos devis et réglages sont conservés.");
}

UpdateService::UpdateService(QObject *parent)
    : UpdateService(nullptr, makerServer(), parent)
{
    m_network = new QNetworkAccessManager(this);
}

UpdateService::UpdateService(QNetworkAccessManager *network, const QUrl &server, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_server(server)
{
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::check()
{
    if (!makerServerRefusal(m_server).isEmpty())
        co_return std::nullopt;
    // Nothing of this object is used after the wait: it may be gone by then.
    try {
        const ServerAnswer answer = co_await fetchFromMaker(
            m_network, makerRequest(m_server, manifestPath), m_timeLimit, maxManifestBytes);
        if (answer.status != 200)
            co_return std::nullopt;
        co_return offerOf(answer.body, config::build);
    } catch (const std::exception &) {
        // Whatever went wrong, there is simply no update to offer this time.
        co_return std::nullopt;
    }
}

std::optional<UpdateInfo> UpdateService::offerOf(const QByteArray &body, int running)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject manifest = document.object();
    const QHash<QString, QByteArray> numbers = numbersAsWritten(body);
    const auto member
        = [&](const QString &key) { return textOf(manifest.value(key), numbers.value(key)); };
    if (wholeNumberOf(member(QStringLiteral("build"))) <= running)
        return std::nullopt;
    const QString download = member(QStringLiteral("windows"));
    if (!isWebDownload(download))
        return std::nullopt;
    return UpdateInfo {member(QStringLiteral("version")), member(QStringLiteral("notes")),
                       download};
}

void UpdateService::setTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimit = limit;
}

} // namespace velmor
