/*
 * Takes an editor's record from the choice of a document kind to a preview or a share. preview()
 * and share() both await pick(), then go through show() to showFile(), which prepares the record,
 * makes the document and hands it to the Ui. The object may be deleted during a wait, so its
 * members are touched afterwards only behind a QPointer check.
 */
#include "document_actions.h"

#include "pdf_service.h"
#include "standard_dirs.h"

#include <exception>

namespace velmor {

namespace {

// The Material icon of each kind of document, in the sheet that asks for one.
QString iconOf(DocType type)
{
    switch (type) {
    case DocType::proforma:
        return QStringLiteral("receipt_long");
    case DocType::purchaseOrder:
        return QStringLiteral("shopping_cart");
    case DocType::deliveryNote:
        return QStringLiteral("local_shipping");
    case DocType::quote:
        break;
    }
    return QStringLiteral("description");
}

const StandardDirs &systemDirs()
{
    // Built at the first call and shared by the objects that keep its address, so it must last as
    // long as the program.
    static const QtStandardDirs dirs;
    return dirs;
}

} // namespace

DocumentActions::DocumentActions(DocumentSource source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_dirs(&systemDirs())
{
}

QCoro::Task<std::optional<DocType>> DocumentActions::pick(const QString &title)
{
    // Kept apart from `this`, which the sheet may outlive.
    const QList<DocType> offered = m_source.offered;
    QList<SheetOption> options;
    for (DocType type : offered)
        options << SheetOption {label(type), iconOf(type)};
    const std::optional<int> choice = co_await m_ui->choose(options, title);
    // The choice is an index into the options, which follow the order of `offered`; a dismissed
    // sheet or an index outside the list gives no kind.
    if (!choice || *choice < 0 || *choice >= offered.size())
        co_return std::nullopt;
    co_return offered.at(*choice);
}

QCoro::Task<> DocumentActions::preview()
{
    QPointer self(this);
    const QString title = QStringLiteral("Aperçu / impression");
    const std::optional<DocType> type = co_await pick(title);
    if (self && type)
        co_await show(*type, false);
}

QCoro::Task<> DocumentActions::share()
{
    QPointer self(this);
    const QString title = QStringLiteral("Envoyer (WhatsApp, e-mail…)");
    const std::optional<DocType> type = co_await pick(title);
    if (self && type)
        co_await show(*type, true);
}

QCoro::Task<> DocumentActions::show(DocType type, bool send)
{
    QPointer self(this);
    // Named first: GCC 12 mishandles a temporary converted to a coroutine's
    // parameter inside a co_await.
    const std::function<DocumentFile()> make = [this, type] { return m_source.make(type); };
    const bool shown = co_await showFile(make, send);
    // `shared` is told only after a send that went through, never after a preview.
    if (self && shown && send && m_source.shared)
        m_source.shared(type);
}

QCoro::Task<bool> DocumentActions::showFile(std::function<DocumentFile()> make, bool send)
{
    if (m_source.prepare && !m_source.prepare())
        co_return false;
    QPointer self(this);
    try {
        const DocumentFile document = make();
        if (send) {
            // The copy is written first: if saving throws, nothing is shared, while a failed share
            // leaves the copy in place.
            PdfService::saveToFile(document.fileName, document.pdf, *m_dirs);
            co_await m_ui->share(document.pdf, document.fileName);
        } else {
            co_await m_ui->preview(document.title, document.pdf, document.fileName);
        }
    } catch (const std::exception &error) {
        // Nothing else changes: what `prepare` did stays done.
        if (self)
            m_ui->toast(QString::fromUtf8(error.what()));
        co_return false;
    }
    co_return true;
}

} // namespace velmor
