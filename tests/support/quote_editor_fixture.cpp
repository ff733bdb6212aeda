/*
 * Opens quote editors for tests and reads or edits them through their lines model, between an
 * init() and a cleanup() that rebuild what they work on. The store, Ui and folders have to exist
 * before editor() runs, because the controller gets plain pointers to the last two. editorOn()
 * saves a quote first and opens it by id, so it goes through the same path.
 */
#include "quote_editor_fixture.h"

#include "db.h"
#include "quote_fixtures.h"

#include <QTest>

namespace velmor::test {

QuoteEditorTestCase::QuoteEditorTestCase() = default;

// Defined here because the header only declares FreshStore, and a unique_ptr can't destroy an
// incomplete type.
QuoteEditorTestCase::~QuoteEditorTestCase() = default;

std::unique_ptr<QuoteEditController> QuoteEditorTestCase::editor(std::optional<qint64> id,
                                                                 std::optional<Quote> duplicateOf)
{
    auto controller = std::make_unique<QuoteEditController>();
    controller->setUi(m_ui.get());
    controller->setStandardDirs(m_dirs.get());
    controller->load(id, std::move(duplicateOf));
    // qWaitFor() keeps the event loop running while it polls, so that the worker's result can be
    // delivered.
    controller->loadArticles();
    // The articles come from a worker thread.
    QTest::qVerify(QTest::qWaitFor([&] { return controller->hasArticles(); }),
                   "controller->hasArticles()", "", __FILE__, __LINE__);
    return controller;
}

std::unique_ptr<QuoteEditController>
QuoteEditorTestCase::editorOn(std::initializer_list<QuoteItem> items)
{
    return editor(storedQuote(QStringLiteral("DEV-2026-0100"), items).id);
}

QString QuoteEditorTestCase::field(QuoteEditController &editor, int row, QuoteLinesModel::Role role)
{
    return editor.lines()->text(row, role);
}

void QuoteEditorTestCase::type(QuoteEditController &editor, int row, QuoteLinesModel::Role role,
                               const QString &text)
{
    QuoteLinesModel *lines = editor.lines();
    QVERIFY(lines->setData(lines->index(row), text, role));
}

Quote QuoteEditorTestCase::stored(qint64 id)
{
    return AppDb::instance().quote(id).value();
}

void QuoteEditorTestCase::init()
{
    m_store = std::make_unique<FreshStore>();
    m_ui = std::make_unique<FakeUi>();
    m_dirs = std::make_unique<TestDirs>();
}

void QuoteEditorTestCase::cleanup()
{
    // The reverse of init(), with the store closed and the clock released last.
    m_dirs.reset();
    m_ui.reset();
    m_store.reset();
}

} // namespace velmor::test
