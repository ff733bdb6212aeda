#pragma once

#include "fake_ui.h"
#include "quote_edit_screen.h"
#include "standard_dirs.h"

#include <QObject>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <optional>

namespace velmor::test {

class FreshStore;

// Standard folders inside a temporary folder, so that sent documents never land
// in the real documents folder.
class TestDirs : public StandardDirs
{
public:
    QString data() const override { return m_root.path(); }
    QString documents() const override { return m_documents; }
    QString temporary() const override { return m_root.path(); }

    void setDocuments(const QString &path) { m_documents = path; }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QString m_documents = m_root.filePath("Documents");
};

// The base of a test class of the quote editor. Each test finds a fresh store
// on the pinned clock (FreshStore), a scripted Ui and standard folders of its
// own, all dropped after it; the editors it opens answer to that Ui and write
// in those folders.
class QuoteEditorTestCase : public QObject
{
    Q_OBJECT

public:
    QuoteEditorTestCase();
    ~QuoteEditorTestCase() override;

protected:
    // The editor on the stored quote `id`, or on a new quote (a copy of
    // `duplicateOf` when given), once its articles are read.
    std::unique_ptr<QuoteEditController> editor(std::optional<qint64> id = {},
                                                std::optional<Quote> duplicateOf = {});
    // A stored quote opened in the editor.
    std::unique_ptr<QuoteEditController> editorOn(std::initializer_list<QuoteItem> items);

    // What the line `row` shows in its field `role`.
    static QString field(QuoteEditController &editor, int row, QuoteLinesModel::Role role);
    // `text` typed in the field `role` of the line `row`.
    static void type(QuoteEditController &editor, int row, QuoteLinesModel::Role role,
                     const QString &text);
    // The quote `id` as the store holds it.
    static Quote stored(qint64 id);

    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<TestDirs> m_dirs;

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<FreshStore> m_store;
};

} // namespace velmor::test
