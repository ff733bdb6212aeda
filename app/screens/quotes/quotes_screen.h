#pragma once

#include "main.h"
#include "models.h"
#include "quote_list_model.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

namespace velmor {

// The quote list: every stored quote, newest first, searched as the person
// types and read a page at a time as the person scrolls; the way into the
// quote editor for a new quote, a stored one or a copy, and the place where
// quotes are deleted.
class VELMOR_APP_EXPORT QuotesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(velmor::QuoteListModel *quotes READ quotes CONSTANT)
    // False until a first list has arrived, and again after a failed query:
    // the view then shows a progress indicator in place of the list.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    explicit QuotesController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    QString search() const { return m_search; }
    // The text exactly as typed; every change reloads the list.
    void setSearch(const QString &search);
    QuoteListModel *quotes() { return &m_quotes; }
    bool isReady() const { return m_quotes.isReady(); }

    // Reads the list again, from its first page, with the current search.
    Q_INVOKABLE void reload();

    // Opens the editor (a new quote when both are absent) and reloads the list
    // once it is closed.
    QCoro::Task<> open(std::optional<qint64> id = {}, std::optional<Quote> duplicateOf = {});
    // The "Dupliquer" / "Supprimer" sheet of the quote on `row`.
    QCoro::Task<> actions(int row);

    // Gestures of the view.
    Q_INVOKABLE void newQuoteClicked();
    Q_INVOKABLE void rowClicked(int row);
    Q_INVOKABLE void rowHeld(int row);

signals:
    void uiChanged();
    void searchChanged();
    void readyChanged();

private:
    bool isShown(int row) const;
    QCoro::Task<> duplicate(qint64 id);
    QCoro::Task<> remove(Quote quote);

    QPointer<Ui> m_ui;
    QString m_search;
    QuoteListModel m_quotes;
};

} // namespace velmor
