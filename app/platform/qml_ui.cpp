/*
 * Connects the program to the QML shell and to the platform services. Questions to the person
 * become UiRequest objects: confirm, choose and open fill one in and co_await ask, which emits the
 * matching signal and resumes once answer() has been called. File, link, print and share calls go
 * to the objects in m_services, and the text of a failure can end up as a toast.
 */
#include "qml_ui.h"

#include "document_printer.h"
#include "file_picker.h"
#include "link_opener.h"
#include "qml_module.h"
#include "sharer.h"
#include "standard_dirs.h"

#include <QQmlEngine>
#include <qcorosignal.h>

#include <stdexcept>

namespace velmor {

// The special members are defaulted here because the header only forward-declares the service
// types, and unique_ptr needs the complete type to destroy what it holds.
PlatformServices::PlatformServices() = default;
PlatformServices::PlatformServices(PlatformServices &&) noexcept = default;
PlatformServices &PlatformServices::operator=(PlatformServices &&) noexcept = default;
PlatformServices::~PlatformServices() = default;

PlatformServices PlatformServices::qt()
{
    PlatformServices services;
    services.dirs = std::make_unique<QtStandardDirs>();
    services.links = std::make_unique<DesktopLinkOpener>();
    services.files = std::make_unique<DialogFilePicker>(*services.dirs);
    services.printer = std::make_unique<DialogDocumentPrinter>();
    // Comes after dirs and links, which it dereferences. Moving PlatformServices moves only the
    // pointers, so references a sharer keeps to those two objects stay valid.
    services.sharer = platformSharer(*services.dirs, *services.links);
    return services;
}

void UiRequest::answer(const QVariant &value)
{
    if (m_answered)
        return;
    // Flag and result are set before the signal because ask may resume inside the emission and
    // read result() at once.
    m_answered = true;
    m_result = value;
    emit answered();
}

bool UiRequest::isAnswered() const
{
    return m_answered;
}

QVariant UiRequest::result() const
{
    return m_result;
}

QmlUi::QmlUi(PlatformServices services, QObject *parent)
    : Ui(parent)
    , m_services(std::move(services))
{
}

QmlUi::~QmlUi() = default;

QmlUi *QmlUi::create(QQmlEngine *, QJSEngine *)
{
    return new QmlUi(PlatformServices::qt());
}

QCoro::Task<QVariant> QmlUi::ask(UiRequest *request, void (QmlUi::*signal)(UiRequest *))
{
    // Parented so that a request still unanswered is destroyed together with this object.
    request->setParent(this);
    // Runs on each way out of the coroutine. Deletion is deferred because the coroutine may be
    // resuming from the request's own answered() signal.
    const auto release = qScopeGuard([request] { request->deleteLater(); });
    if (isSignalConnected(QMetaMethod::fromSignal(signal)))
        emit(this->*signal)(request);
    else
        request->answer();
    // A handler may answer during the emission above; waiting then for an answered() already
    // emitted would never end.
    if (!request->isAnswered())
        co_await qCoro(request, &UiRequest::answered);
    co_return request->result();
}

void QmlUi::toast(const QString &message)
{
    emit toastRequested(message);
}

QCoro::Task<bool> QmlUi::confirm(const QString &message, const QString &ok)
{
    auto *request = new UiRequest;
    request->m_message = message;
    request->m_ok = ok;
    const QVariant answer = co_await ask(request, &QmlUi::confirmRequested);
    // A dismissed question gives an invalid QVariant, which toBool() turns into false.
    co_return answer.toBool();
}

QCoro::Task<std::optional<int>> QmlUi::choose(const QList<SheetOption> &options,
                                              const QString &title)
{
    auto *request = new UiRequest;
    request->m_title = title;
    for (const SheetOption &option : options)
        request->m_options << QVariantMap {{QStringLiteral("label"), option.label},
                                           {QStringLiteral("icon"), option.icon}};
    const QVariant answer = co_await ask(request, &QmlUi::chooseRequested);
    bool isIndex = false;
    const int index = answer.toInt(&isIndex);
    // With three options, 0 to 2 are returned; 3, -1, a value that is no number and a dismissal
    // all give nullopt.
    if (!answer.isValid() || !isIndex || index < 0 || index >= options.size())
        co_return std::nullopt;
    co_return index;
}

QCoro::Task<QVariant> QmlUi::open(const QString &component, const QVariantMap &properties)
{
    const QUrl url = componentUrl(component);
    // Thrown inside a coroutine, so the caller meets the exception when it awaits the task.
    if (url.isEmpty())
        throw std::invalid_argument("No QML component named " + component.toStdString());
    auto *request = new UiRequest;
    request->m_url = url;
    request->m_properties = properties;
    QVariant result = co_await ask(request, &QmlUi::openRequested);
    co_return result;
}

QCoro::Task<QList<PickedFile>> QmlUi::pickFiles(const FileFilter &filter, bool multiple)
{
    try {
        QList<PickedFile> files = co_await m_services.files->pick(filter, multiple);
        // Inside the try, so a std::runtime_error from the conversion also ends as a toast and an
        // empty list rather than a partial one.
        if (filter.images) {
            for (PickedFile &file : files)
                file = documentPicture(file);
        }
        co_return files;
    } catch (const std::runtime_error &error) {
        toast(QString::fromUtf8(error.what()));
        co_return {};
    }
}

QCoro::Task<QString> QmlUi::pickFilePath(const FileFilter &filter)
{
    co_return co_await m_services.files->pickPath(filter);
}

QCoro::Task<QString> QmlUi::pickSavePath(const QString &suggestedName, const FileFilter &filter)
{
    co_return co_await m_services.files->pickSavePath(suggestedName, filter);
}

bool QmlUi::openLink(const QUrl &url)
{
    return m_services.links->open(url);
}

QCoro::Task<> QmlUi::preview(const QString &title, const QByteArray &pdf, const QString &fileName)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("document"), pdf);
    properties.insert(QStringLiteral("fileName"), fileName);
    co_await open(QStringLiteral("DocumentPreviewPage"), properties);
}

QCoro::Task<> QmlUi::share(const QByteArray &bytes, const QString &fileName)
{
    const QString where = co_await m_services.sharer->share(bytes, fileName);
    if (!where.isEmpty())
        toast(where);
}

// Takes the task by value so that it lives in this coroutine's frame until the work ends.
QCoro::Task<> QmlUi::reportFailure(QCoro::Task<> work)
{
    try {
        co_await work;
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

void QmlUi::printDocument(const QByteArray &pdf, const QString &jobName)
{
    // The returned task is dropped: a QCoro coroutine carries on without it, so QML gets control
    // back without waiting for the end.
    reportFailure(m_services.printer->print(pdf, jobName));
}

void QmlUi::shareDocument(const QByteArray &bytes, const QString &fileName)
{
    reportFailure(share(bytes, fileName));
}

bool QmlUi::isPopup(QObject *object) const
{
    // inherits() compares class names up the meta-object chain, so types derived from QQuickPopup
    // count too.
    return object && object->inherits("QQuickPopup");
}

} // namespace velmor
