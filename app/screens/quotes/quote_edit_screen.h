#pragma once

#include "document_actions.h"
#include "main.h"
#include "models.h"
#include "product_search.h"
#include "product_suggestions.h"
#include "quote_follow_ups.h"
#include "quote_lines_model.h"
#include "quote_totals.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

namespace velmor {

class StandardDirs;

// The editor of one quote: loads or starts it, keeps it while the page is open,
// and stores it. The quote is drawn as a sheet of paper: letterhead, client
// and subject, currency, status and validity, the lines, the totals, the
// observations. Leaving never asks: unsaved changes are stored quietly first.
class VELMOR_APP_EXPORT QuoteEditController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    // False until the quote is there: the view shows a progress indicator.
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY dirtyChanged)

    // The letterhead.
    Q_PROPERTY(QString companyName READ companyName NOTIFY loadedChanged)
    // The logo as an image address; empty when there is none or it cannot be read.
    Q_PROPERTY(QString logo READ logo NOTIFY loadedChanged)
    Q_PROPERTY(QString number READ number NOTIFY loadedChanged)
    Q_PROPERTY(QString date READ date NOTIFY loadedChanged)

    // The texts of the editor's own fields, as typed.
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    Q_PROPERTY(QString validity READ validity WRITE setValidity NOTIFY fieldsChanged)
    // Why the validity cannot be read, shown under its field; empty when it can.
    Q_PROPERTY(QString validityError READ validityError NOTIFY fieldsChanged)

    // What the quote shows of itself; all change together.
    Q_PROPERTY(QString clientText READ clientText NOTIFY quoteChanged)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY quoteChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY quoteChanged)
    Q_PROPERTY(QStringList currencyOptions READ currencyOptions NOTIFY quoteChanged)
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY quoteChanged)
    Q_PROPERTY(QStringList statusOptions READ statusOptions CONSTANT)
    Q_PROPERTY(int statusIndex READ statusIndex WRITE setStatusIndex NOTIFY quoteChanged)
    Q_PROPERTY(bool signedByClient READ isSignedByClient NOTIFY quoteChanged)

    Q_PROPERTY(velmor::QuoteLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(velmor::ProductSuggestions *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(velmor::QuoteTotals *totals READ totals CONSTANT)

public:
    explicit QuoteEditController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    bool isLoaded() const { return m_loaded; }
    bool isDirty() const { return m_dirty; }
    const Quote &quote() const { return m_quote; }
    // Where the copies of sent documents go: the user's folders unless a test
    // hands in others.
    void setStandardDirs(const StandardDirs *dirs) { m_documents.setStandardDirs(dirs); }

    QString companyName() const;
    QString logo() const { return m_logo; }
    QString number() const { return m_quote.number; }
    QString date() const;
    QString subject() const { return m_subject; }
    QString notes() const { return m_notes; }
    QString validity() const { return m_validity; }
    QString validityError() const;
    void setSubject(const QString &text);
    void setNotes(const QString &text);
    void setValidity(const QString &text);
    QString clientText() const;
    bool hasClient() const { return !m_quote.clientName.isEmpty(); }
    QString currency() const { return m_quote.currency; }
    // The currency table, plus the quote's own code when it is not in it.
    QStringList currencyOptions() const;
    int currencyIndex() const;
    QStringList statusOptions() const;
    int statusIndex() const;
    void setStatusIndex(int index);
    bool isSignedByClient() const { return !m_quote.clientSignature.isEmpty(); }
    QuoteLinesModel *lines() { return &m_lines; }
    ProductSuggestions *suggestions() { return &m_suggestions; }
    QuoteTotals *totals() { return &m_totals; }

    // Opens the stored quote `id`, or starts a new one (a copy of
    // `duplicateOf` when given). A new quote takes its number now.
    void load(std::optional<qint64> id, std::optional<Quote> duplicateOf = {});
    // Starts reading the catalogue the lines' suggestions search, once. Tens
    // of thousands of articles take a moment: they are read on a worker
    // thread while the person can already type, and what was typed meanwhile
    // is searched when they arrive (articlesLoaded).
    Q_INVOKABLE void loadArticles();
    bool hasArticles() const { return m_articlesLoaded; }
    // Marks the quote as changed and shows the new amounts.
    void changed();
    // Copies the texts of the seven fields into the quote.
    void readFields();
    // Stores the quote and its non-empty lines; false when the store refused
    // it (the quote then stays marked as changed). Quiet: no message either
    // way; otherwise "Devis enregistré." or the store's reason.
    bool save(bool quiet = false);
    // The quiet save before an action that needs the quote stored (a site, a
    // document, a signature): the store's reason is said when it refuses,
    // since the action then does not happen.
    bool saveBeforeAction();
    // The quote moves on to `status` by what was done with it (sent,
    // accepted) and is stored at once, quietly.
    void advanceTo(QuoteStatus status);
    // Leaves the editor, storing unsaved changes first; stays open when that fails.
    Q_INVOKABLE void leave();

    // The documents of the quote (DocumentActions): the kind wanted, asked in
    // a sheet titled `title`; its preview; its copy handed over to share.
    QCoro::Task<std::optional<DocType>> pickDocType(const QString &title)
    {
        return m_documents.pick(title);
    }
    QCoro::Task<> preview() { return m_documents.preview(); }
    QCoro::Task<> share() { return m_documents.share(); }

    QCoro::Task<> pickClient();

    // The lines.
    Q_INVOKABLE void addLine();
    Q_INVOKABLE void deleteLine(int row);
    QCoro::Task<> addFromCatalog();
    // The article's price in the quote's currency; its own price when a rate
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

    // The client's signature (Base64 PNG), empty for none.
    void setClientSignature(const QString &base64);
    Q_INVOKABLE void removeSignature();

    // What carries the quote beyond the editor (QuoteFollowUps).
    QCoro::Task<> createSite() { return m_followUps.createSite(); }
    QCoro::Task<> orderFromMaker() { return m_followUps.orderFromMaker(); }
    QCoro::Task<> clientSign() { return m_followUps.clientSign(); }

    // Gestures of the view.
    Q_INVOKABLE void start(const QVariant &quoteId, const QVariant &duplicateOf);
    Q_INVOKABLE void saveClicked();
    Q_INVOKABLE void clientClicked();
    Q_INVOKABLE void previewClicked();
    Q_INVOKABLE void shareClicked();
    Q_INVOKABLE void catalogClicked();
    Q_INVOKABLE void currencyChosen(int index);
    Q_INVOKABLE void otherCurrencyClicked();
    Q_INVOKABLE void suggestionChosen(int row, int index);
    Q_INVOKABLE void createSiteClicked();
    Q_INVOKABLE void orderClicked();
    Q_INVOKABLE void signClicked();

signals:
    void uiChanged();
    void loadedChanged();
    void dirtyChanged();
    void fieldsChanged();
    void quoteChanged();
    // A line was added by addLine: its designation takes the focus.
    void lineAdded(int row);
    // The editor is done; the view closes the page.
    void closeRequested();
    // The catalogue has arrived; the suggestions search it from now on.
    void articlesLoaded();

private:
    // Stores the quote (readFields first); what to tell the person when a
    // number cannot be read or the store refuses.
    std::optional<QString> store();
    Quote newQuote(std::optional<Quote> duplicateOf) const;
    void fillFields();
    void setDirty(bool dirty);
    bool hasAmountsToConvert() const;
    void convertAmounts(const QString &from, const QString &to);
    // What to tell the person while a line or a value of the totals cannot be
    // read: nothing is stored or converted until it is mended.
    std::optional<QString> unreadableNumber() const;
    DocumentFile document(DocType type) const;
    // Handing a quote to the client is what makes it sent; other documents do not.
    void documentShared(DocType type);
    QCoro::Task<> readArticles();

    QPointer<Ui> m_ui;
    Quote m_quote;
    bool m_loaded = false;
    bool m_articlesRequested = false;
    bool m_articlesLoaded = false;
    bool m_dirty = false;
    QString m_logo;
    QString m_subject;
    QString m_notes;
    QString m_validity;
    ProductCatalog m_catalog;
    QuoteLinesModel m_lines;
    ProductSuggestions m_suggestions;
    QuoteTotals m_totals;
    DocumentActions m_documents;
    QuoteFollowUps m_followUps;
};

} // namespace velmor
