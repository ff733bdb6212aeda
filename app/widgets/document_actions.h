#pragma once

#include "main.h"
#include "models.h"
#include "ui.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <functional>
#include <optional>

namespace velmor {

class StandardDirs;

// A document made to be shown or sent: the PDF, the name of its file and the
// title of its preview page.
struct DocumentFile
{
    QByteArray pdf;
    QString fileName;
    QString title;
};

// What an editor gives its document actions.
struct DocumentSource
{
    // The kinds of document the editor offers, in the order of the sheet.
    QList<DocType> offered;
    // Readies the record before a document is made of it (the editor's quiet
    // save); false when it cannot be, the reason told: nothing is made.
    std::function<bool()> prepare;
    // The document of a kind. Throws std::exception with the sentence for the
    // person.
    std::function<DocumentFile(DocType)> make;
    // Told once a document was handed over to be shared; may be empty.
    std::function<void(DocType)> shared;
};

// The documents of an editor's record: the sheet that asks which kind, the
// preview page (which prints), and the sharing, which first keeps a copy in
// the "Velmor" folder of the documents folder. A failure is said in a toast
// and undoes nothing `prepare` did. Lives as long as its editor.
class VELMOR_APP_EXPORT DocumentActions : public QObject
{
    Q_OBJECT
public:
    explicit DocumentActions(DocumentSource source, QObject *parent = nullptr);

    void setUi(Ui *ui) { m_ui = ui; }
    // Where the copies of sent documents go: the user's folders unless a test
    // hands in others.
    void setStandardDirs(const StandardDirs *dirs) { m_dirs = dirs; }

    // The kind of document wanted, asked in a sheet titled `title`.
    QCoro::Task<std::optional<DocType>> pick(const QString &title);
    // Asks for a kind and shows its document in the preview page.
    QCoro::Task<> preview();
    // Asks for a kind, keeps a copy of its document and hands it over to share.
    QCoro::Task<> share();
    // The one document `make` gives, without asking for a kind: shown in the
    // preview page, or kept and handed over to share when `send`. True once
    // it was.
    QCoro::Task<bool> showFile(std::function<DocumentFile()> make, bool send);

private:
    QCoro::Task<> show(DocType type, bool send);

    DocumentSource m_source;
    QPointer<Ui> m_ui;
    const StandardDirs *m_dirs;
};

} // namespace velmor
