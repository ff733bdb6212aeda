#pragma once

#include "main.h"
#include "ui.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;

namespace velmor {

class DocumentPrinter;
class FilePicker;
class LinkOpener;
class Sharer;
class StandardDirs;

// What the program asks of the operating system, each behind its interface.
struct VELMOR_APP_EXPORT PlatformServices
{
    std::unique_ptr<StandardDirs> dirs;
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<FilePicker> files;
    std::unique_ptr<DocumentPrinter> printer;
    std::unique_ptr<Sharer> sharer; // may use dirs and links

    // The Qt implementations.
    static PlatformServices qt();

    PlatformServices();
    PlatformServices(PlatformServices &&) noexcept;
    PlatformServices &operator=(PlatformServices &&) noexcept;
    ~PlatformServices();
};

// A question put to the QML shell (UiHost.qml), which answers it once with
// answer(); the fields a kind of question does not use stay empty.
class VELMOR_APP_EXPORT UiRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppUi.")
    Q_PROPERTY(QString message MEMBER m_message CONSTANT)
    Q_PROPERTY(QString ok MEMBER m_ok CONSTANT)
    Q_PROPERTY(QString title MEMBER m_title CONSTANT)
    Q_PROPERTY(QVariantList options MEMBER m_options CONSTANT)
    Q_PROPERTY(QUrl url MEMBER m_url CONSTANT)
    Q_PROPERTY(QVariantMap properties MEMBER m_properties CONSTANT)
public:
    using QObject::QObject;

    QString m_message; // confirm
    QString m_ok; // confirm
    QString m_title; // choose
    QVariantList m_options; // choose: [{label, icon}]
    QUrl m_url; // open
    QVariantMap m_properties; // open

    // The first answer counts; undefined means dismissed.
    Q_INVOKABLE void answer(const QVariant &value = {});
    bool isAnswered() const;
    QVariant result() const;

signals:
    void answered();

private:
    bool m_answered = false;
    QVariant m_result;
};

// The program's Ui: the QML shell shows the messages and answers the questions
// (the signals below), the platform services do the rest. One per QML engine,
// as the singleton `AppUi`.
class VELMOR_APP_EXPORT QmlUi : public velmor::Ui
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppUi)
    QML_SINGLETON
public:
    explicit QmlUi(PlatformServices services, QObject *parent = nullptr);
    ~QmlUi() override;

    static QmlUi *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    Q_INVOKABLE void toast(const QString &message) override;
    QCoro::Task<bool> confirm(const QString &message, const QString &ok) override;
    QCoro::Task<std::optional<int>> choose(const QList<SheetOption> &options,
                                           const QString &title) override;
    // Throws std::invalid_argument for a name that is not a component of the module.
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override;
    QCoro::Task<QList<PickedFile>> pickFiles(const FileFilter &filter, bool multiple) override;
    QCoro::Task<QString> pickFilePath(const FileFilter &filter) override;
    QCoro::Task<QString> pickSavePath(const QString &suggestedName,
                                      const FileFilter &filter) override;
    bool openLink(const QUrl &url) override;
    QCoro::Task<> preview(const QString &title, const QByteArray &pdf,
                          const QString &fileName) override;
    // Toasts where the file went when the system shows no share window of its own.
    QCoro::Task<> share(const QByteArray &bytes, const QString &fileName) override;

    // The preview page's actions; a failure reaches the person as a message.
    Q_INVOKABLE void printDocument(const QByteArray &pdf, const QString &jobName);
    Q_INVOKABLE void shareDocument(const QByteArray &bytes, const QString &fileName);

    // Whether `object` is a Popup (opened as such rather than pushed as a page).
    Q_INVOKABLE bool isPopup(QObject *object) const;

signals:
    void toastRequested(const QString &message);
    void confirmRequested(velmor::UiRequest *request);
    void chooseRequested(velmor::UiRequest *request);
    void openRequested(velmor::UiRequest *request);

private:
    // Puts `request` to the shell through `signal` and waits for its answer;
    // with no shell listening, the question counts as dismissed.
    QCoro::Task<QVariant> ask(UiRequest *request, void (QmlUi::*signal)(UiRequest *));
    QCoro::Task<> reportFailure(QCoro::Task<> work);

    PlatformServices m_services;
};

} // namespace velmor
