/*
 * Hands a document on by first writing it to the "Velmor" temporary folder through
 * writeIntoFolder, then passing that file to the system. The build picks one of two sharers behind
 * platformSharer: FolderSharer opens the folder, while WindowsShareSheet registers a handler and
 * shows the share window, which calls back for the file. Failures leave both as std::runtime_error
 * carrying a French sentence for the person.
 */
#include "sharer.h"

#include "link_opener.h"
#include "standard_dirs.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

#if defined(Q_OS_WIN) && __has_include(<winrt/Windows.ApplicationModel.DataTransfer.h>)
#define VELMOR_SHARE_SHEET
#include <QGuiApplication>
#include <QWindow>

#include <windows.h>

#include <shobjidl_core.h>
#include <winrt/Windows.ApplicationModel.DataTransfer.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Storage.h>
#pragma comment(lib, "windowsapp")
#endif

namespace velmor {

namespace {

// toStdString() encodes as UTF-8, which QmlUi decodes again when it toasts the message.
[[noreturn]] void fail(const QString &reason)
{
    throw std::runtime_error(reason.toStdString());
}

// The "Velmor" folder of the temporary directory, where shared files wait.
QString shareFolder(const StandardDirs &dirs)
{
    const QString temporary = dirs.temporary();
    // QDir reads an empty path as the working directory, so without this test the files would land
    // there.
    if (temporary.isEmpty())
        fail(QStringLiteral("Le dossier temporaire est introuvable."));
    return QDir(temporary).filePath(QStringLiteral("Velmor"));
}

} // namespace

QString writeIntoFolder(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    // Keeps what follows the last slash: "a/b/devis.pdf" becomes "devis.pdf", while "a/" leaves an
    // empty name, refused below along with the two directory names.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        fail(QStringLiteral("Nom de fichier invalide : « %1 »").arg(fileName));
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Impossible de créer le dossier %1")
                 .arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(name);
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed
    // write leaves an earlier file of that name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Impossible d'écrire %1 : %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}

FolderSharer::FolderSharer(const StandardDirs &dirs, LinkOpener &links)
    : m_dirs(dirs)
    , m_links(links)
{
}

// Nothing is awaited here, so the work is done by the time the call returns; an exception still
// travels in the task.
QCoro::Task<QString> FolderSharer::share(const QByteArray &bytes, const QString &fileName)
{
    const QString folder = shareFolder(m_dirs);
    const QString path = writeIntoFolder(folder, fileName, bytes);
    // Whether a file manager came up or not, the sentence says where the file is.
    m_links.open(QUrl::fromLocalFile(folder));
    co_return QStringLiteral("Fichier enregistré : %1").arg(QDir::toNativeSeparators(path));
}

#ifdef VELMOR_SHARE_SHEET

namespace {

namespace DataTransfer = winrt::Windows::ApplicationModel::DataTransfer;
namespace Storage = winrt::Windows::Storage;

// The Windows share window (DataTransferManager) for the program's window. The
// file is written to the share folder first: the window hands on files only.
class WindowsShareSheet : public Sharer
{
public:
    explicit WindowsShareSheet(const StandardDirs &dirs)
        : m_dirs(dirs)
    {
    }

    ~WindowsShareSheet() override
    {
        // Withdraws the handler registered by the last show(); m_manager is null when there is
        // none.
        if (m_manager)
            m_manager.DataRequested(m_token);
    }

    QCoro::Task<QString> share(const QByteArray &bytes, const QString &fileName) override
    {
        const QString path = writeIntoFolder(shareFolder(m_dirs), fileName, bytes);
        // winrt::hresult_error does not derive from std::exception, so it is translated into the
        // std::runtime_error that Sharer promises. The one from programWindow() passes through
        // unchanged.
        try {
            show(path);
        } catch (const winrt::hresult_error &error) {
            fail(QStringLiteral("Le partage a échoué : %1")
                     .arg(QString::fromWCharArray(error.message().c_str())));
        }
        co_return QString();
    }

private:
    void show(const QString &path)
    {
        const HWND window = programWindow();
        const auto interop = winrt::get_activation_factory<DataTransfer::DataTransferManager,
                                                           IDataTransferManagerInterop>();
        // Drops the handler of the previous share, which would otherwise still offer its own file.
        if (m_manager)
            m_manager.DataRequested(m_token);
        // Cleared before the call that can throw: if it fails, neither the next share nor the
        // destructor uses the withdrawn token again.
        m_manager = nullptr;
        winrt::check_hresult(
            interop->GetForWindow(window, winrt::guid_of<DataTransfer::DataTransferManager>(),
                                  winrt::put_abi(m_manager)));

        // wchar_t is 16 bits wide on Windows, so the UTF-16 text can be read as it is; hstring
        // copies it before the temporary QString goes.
        const winrt::hstring filePath(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
        const winrt::hstring title(
            reinterpret_cast<const wchar_t *>(QFileInfo(path).fileName().utf16()));
        // The handler can run after show() has returned, so it captures its own copies of path and
        // title.
        m_token = m_manager.DataRequested(
            [filePath, title](const DataTransfer::DataTransferManager &,
                              const DataTransfer::DataRequestedEventArgs &args) {
                const DataTransfer::DataRequest request = args.Request();
                request.Data().Properties().Title(title);
                // The file is looked up asynchronously; blocking is not allowed on
                // the UI thread, so the request is completed from the callback.
                const DataTransfer::DataRequestDeferral deferral = request.GetDeferral();
                Storage::StorageFile::GetFileFromPathAsync(filePath).Completed(
                    [request, deferral](const auto &operation,
                                        winrt::Windows::Foundation::AsyncStatus status) {
                        if (status == winrt::Windows::Foundation::AsyncStatus::Completed) {
                            auto items = winrt::single_threaded_vector<Storage::IStorageItem>();
                            // The data package takes a collection of storage items, hence a vector
                            // for a single file.
                            items.Append(operation.GetResults());
                            request.Data().SetStorageItems(items);
                        } else {
                            request.FailWithDisplayText(L"Fichier introuvable");
                        }
                        // Reached on success and on failure alike; without it the share window
                        // would go on waiting for the data.
                        deferral.Complete();
                    });
            });
        // Comes last because showing the window is what raises DataRequested, so the handler must
        // already be registered.
        winrt::check_hresult(interop->ShowShareUIForWindow(window));
    }

    static HWND programWindow()
    {
        // Null while no window of the program has the focus; the first top-level window then
        // serves as owner.
        QWindow *window = QGuiApplication::focusWindow();
        if (!window && !QGuiApplication::topLevelWindows().isEmpty())
            window = QGuiApplication::topLevelWindows().constFirst();
        if (!window)
            fail(QStringLiteral("Aucune fenêtre pour partager le fichier."));
        return reinterpret_cast<HWND>(window->winId());
    }

    // Held by reference: the StandardDirs must outlive this object. PlatformServices declares dirs
    // before sharer, so it is destroyed after it.
    const StandardDirs &m_dirs;
    DataTransfer::DataTransferManager m_manager {nullptr};
    // Means something only while m_manager is set.
    winrt::event_token m_token {};
};

} // namespace

// The share window needs no file manager, so the link opener goes unused.
std::unique_ptr<Sharer> platformSharer(const StandardDirs &dirs, LinkOpener &)
{
    return std::make_unique<WindowsShareSheet>(dirs);
}

#else

std::unique_ptr<Sharer> platformSharer(const StandardDirs &dirs, LinkOpener &links)
{
    return std::make_unique<FolderSharer>(dirs, links);
}

#endif

} // namespace velmor
