#pragma once

#include "main.h"
#include "models.h"
#include "product_search.h"
#include "product_suggestions.h"
#include "quote_lines_model.h"
#include "quote_totals.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <functional>
#include <optional>

namespace velmor {

// A record to bill with the settings' defaults: currency, labour,
// contingencies and tax.
VELMOR_APP_EXPORT Quote quoteWithDefaults();

// The editing of what a quote bills, shared by the editors whose record
// holds one (a quote, an invoice): the client and the subject, the
// currency with the conversion of its amounts, the lines with their
// suggestions and the catalogue, the totals and the observations. It works
// on the record its owner keeps (`quote`) and tells every change through
// `edited`; the sheet's pieces (QuoteSheetTop, QuoteLineRow,
// QuoteSheetBottom) take it as their `body`. While `readOnly` the pieces
// show the record without letting it be changed.
class VELMOR_APP_EXPORT QuoteBodyEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by an editor's controller")

    Q_PROPERTY(bool readOnly READ isReadOnly NOTIFY readOnlyChanged)
    // The texts of the fields, as typed.
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    // What the record shows of itself; all change together.
    Q_PROPERTY(QString clientText READ clientText NOTIFY quoteChanged)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY quoteChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY quoteChanged)
    Q_PROPERTY(QStringList currencyOptions READ currencyOptions NOTIFY quoteChanged)
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY quoteChanged)

    Q_PROPERTY(velmor::QuoteLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(velmor::ProductSuggestions *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(velmor::QuoteTotals *totals READ totals CONSTANT)

public:
    // `ownFields` names the owner's own number field that cannot be read
    // (the quote's validity), checked between the lines and the totals.
    using UnreadableField = std::function<std::optional<QString>()>;
    QuoteBodyEditor(Quote &quote, UnreadableField ownFields, QObject *parent);

    void setUi(Ui *ui) { m_ui = ui; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    QString subject() const { return m_subject; }
    QString notes() const { return m_notes; }
    void setSubject(const QString &text);
    void setNotes(const QString &text);
    QString clientText() const;
    bool hasClient() const { return !m_quote.clientName.isEmpty(); }
    QString currency() const { return m_quote.currency; }
    // The currency table, plus the record's own code when it is not in it.
    QStringList currencyOptions() const;
    int currencyIndex() const;
    QuoteLinesModel *lines() { return &m_lines; }
    ProductSuggestions *suggestions() { return &m_suggestions; }
    QuoteTotals *totals() { return &m_totals; }

    // Shows the record as it now is: after it was read or replaced.
    void reset();
    // Copies the typed texts (subject, observations, totals) into the record.
    void readFields();
    // Marks the record as changed and shows the new amounts.
    void changed();
    // What to tell the person while a line, a field of the owner or a value
    // of the totals cannot be read: nothing is stored or converted until it
    // is mended.
    std::optional<QString> unreadableNumber() const;

    // Starts reading the catalogue the lines' suggestions search, once. Tens
    // of thousands of articles take a moment: they are read on a worker
    // thread while the person can already type, and what was typed meanwhile
    // is searched when they arrive (articlesLoaded).
    Q_INVOKABLE void loadArticles();
    bool hasArticles() const { return m_articlesLoaded; }

    QCoro::Task<> pickClient();
    Q_INVOKABLE void addLine();
    Q_INVOKABLE void deleteLine(int row);
    QCoro::Task<> addFromCatalog();
    // The article's price in the record's currency; its own price when a rate
    // is missing or unreadable.
    double priceIn(const Product &product) const;
    // Says so when the article's price was not converted because a stored
    // rate cannot be read; a missing rate stays unsaid.
    void tellUnreadableRate(const Product &product);
    QuoteItem itemFrom(const Product &product) const;
    void select(int row, const Product &product);
    // The currency, with the conversion of the amounts already entered.
    QCoro::Task<> changeCurrency(const QString &code);
    QCoro::Task<> otherCurrency();

    // Gestures of the view.
    Q_INVOKABLE void clientClicked();
    Q_INVOKABLE void catalogClicked();
    Q_INVOKABLE void currencyChosen(int index);
    Q_INVOKABLE void otherCurrencyClicked();
    Q_INVOKABLE void suggestionChosen(int row, int index);

signals:
    void readOnlyChanged();
    void fieldsChanged();
    void quoteChanged();
    // The person changed the record.
    void edited();
    // A line was added by addLine: its designation takes the focus.
    void lineAdded(int row);
    // The catalogue has arrived; the suggestions search it from now on.
    void articlesLoaded();

private:
    bool hasAmountsToConvert() const;
    void convertAmounts(const QString &from, const QString &to);
    QCoro::Task<> readArticles();

    Quote &m_quote;
    UnreadableField m_ownFields;
    QPointer<Ui> m_ui;
    bool m_readOnly = false;
    bool m_articlesRequested = false;
    bool m_articlesLoaded = false;
    QString m_subject;
    QString m_notes;
    ProductCatalog m_catalog;
    QuoteLinesModel m_lines;
    ProductSuggestions m_suggestions;
    QuoteTotals m_totals;
};

} // namespace velmor
