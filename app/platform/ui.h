#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

namespace velmor {

// A file the person picked: its name (no folder) and its bytes.
struct PickedFile
{
    QString name;
    QByteArray bytes;
};

// What a file dialog offers: files ending in one of `extensions` (without the
// dot, any case), or pictures of any format Qt reads when `images` is set
// (Ui::pickFiles gives them as PNG or JPEG).
struct FileFilter
{
    QStringList extensions;
    bool images = false;
};

// One entry of a bottom sheet: its text and an optional icon (its Material name).
struct SheetOption
{
    QString label;
    QString icon;
};

// Everything a screen controller says to or asks of the person. The running
// program implements it with the QML layer (the singleton `AppUi`, see
// qml_ui.h); tests hand in a scripted fake.
//
// A controller receives its Ui as a property set by its screen and never looks
// it up itself, so that a test can hand it a fake:
//
//     Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)   // C++
//     QuotesController { id: controller; ui: AppUi }                    // QML
//
// Every awaited step may outlive the screen that asked: a controller keeps a
// QPointer to itself across each co_await and returns without touching the
// screen when it is gone. Database work done before the await stays done.
class Ui : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen receives the program's Ui (AppUi); it never makes one.")
public:
    using QObject::QObject;

    // A short message at the bottom of the window; replaces any visible one at once.
    virtual void toast(const QString &message) = 0;

    // A question without title: "Annuler" and a filled button reading `ok`.
    // True only for the `ok` button; a click outside or Escape answers false.
    virtual QCoro::Task<bool> confirm(const QString &message,
                                      const QString &ok = QStringLiteral("Supprimer"))
        = 0;

    // A sheet rising from the bottom with one row per option; the chosen index,
    // or none when the sheet is dismissed.
    virtual QCoro::Task<std::optional<int>> choose(const QList<SheetOption> &options,
                                                   const QString &title = {})
        = 0;

    // Opens the QML component `component` of the Velmor module (a page pushed over
    // the current one, a dialog or a sheet: the component's root decides) with the
    // given initial properties. Resolves with the value it closes with, or an
    // invalid QVariant when it is dismissed.
    //
    // The component closes itself with a value by emitting `done(value)` (declare
    // `signal done(var result)` on its root). A Popup root (Dialog, BottomSheet)
    // is opened as a popup and is dismissed when it closes without `done`; any
    // other root is pushed as a page over the shell and is dismissed when it is
    // popped (its TitleBar's back arrow should emit `done(undefined)`).
    virtual QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties = {})
        = 0;

    // The platform's file dialog; empty when cancelled, and when a chosen file
    // cannot be read (the person is then told why). Pictures come as PNG or
    // JPEG, whatever format was picked (documentPicture in file_picker.h).
    virtual QCoro::Task<QList<PickedFile>> pickFiles(const FileFilter &filter, bool multiple) = 0;

    // The platform's file dialog for one existing file, which is not read:
    // its full path, or empty when cancelled.
    virtual QCoro::Task<QString> pickFilePath(const FileFilter &filter) = 0;

    // The platform's save dialog, offering `suggestedName` in the folder of
    // the last file chosen (the user's documents folder at first): the full
    // path chosen, or empty when cancelled. The dialog itself asks before an
    // existing file is replaced.
    virtual QCoro::Task<QString> pickSavePath(const QString &suggestedName,
                                              const FileFilter &filter)
        = 0;

    // Hands a https, mailto: or tel: link, or a local folder (shown in the
    // file manager), to the system; false when nothing took it.
    virtual bool openLink(const QUrl &url) = 0;

    // The document preview page titled `title`, with print (job name `fileName`)
    // and share actions. Resolves when the page is closed.
    virtual QCoro::Task<> preview(const QString &title, const QByteArray &pdf,
                                  const QString &fileName)
        = 0;

    // Hands the bytes to the platform's share facility under `fileName`.
    // Throws std::runtime_error with the reason when the file cannot be handed over.
    virtual QCoro::Task<> share(const QByteArray &bytes, const QString &fileName) = 0;
};

} // namespace velmor
