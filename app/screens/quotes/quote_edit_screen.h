#pragma once

#include "document_actions.h"
#include "main.h"
#include "models.h"
#include "quote_body_editor.h"
#include "quote_follow_ups.h"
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

    // What it bills: client, subject, currency, lines, totals, observations.
    Q_PROPERTY(velmor::QuoteBodyEditor *body READ body CONSTANT)

    // The texts of the editor's own fields, as typed.
    Q_PROPERTY(QString validity READ validity WRITE setValidity NOTIFY fieldsChanged)
    // Why the validity cannot be read, shown under its field; empty when it can.
    Q_PROPERTY(QString validityError READ validityError NOTIFY fieldsChanged)

    // What the quote shows of itself; all change together.
    Q_PROPERTY(QStringList statusOptions READ statusOptions CONSTANT)
    Q_PROPERTY(int statusIndex READ statusIndex WRITE setStatusIndex NOTIFY quoteChanged)
    Q_PROPERTY(bool signedByClient READ isSignedByClient NOTIFY quoteChanged)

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
    QuoteBodyEditor *body() { return &m_body; }
    QString validity() const { return m_validity; }
    QString validityError() const;
    void setValidity(const QString &text);
    QStringList statusOptions() const;
    int statusIndex() const;
    void setStatusIndex(int index);
    bool isSignedByClient() const { return !m_quote.clientSignature.isEmpty(); }

    // What the body does, as the quote's own (QuoteBodyEditor).
    QString subject() const { return m_body.subject(); }
    QString notes() const { return m_body.notes(); }
    void setSubject(const QString &text) { m_body.setSubject(text); }
    void setNotes(const QString &text) { m_body.setNotes(text); }
    QString clientText() const { return m_body.clientText(); }
    QString currency() const { return m_quote.currency; }
    QStringList currencyOptions() const { return m_body.currencyOptions(); }
    int currencyIndex() const { return m_body.currencyIndex(); }
    QuoteLinesModel *lines() { return m_body.lines(); }
    ProductSuggestions *suggestions() { return m_body.suggestions(); }
    QuoteTotals *totals() { return m_body.totals(); }

    // Opens the stored quote `id`, or starts a new one (a copy of
    // `duplicateOf` when given). A new quote takes its number now.
    void load(std::optional<qint64> id, std::optional<Quote> duplicateOf = {});
    void loadArticles() { m_body.loadArticles(); }
    bool hasArticles() const { return m_body.hasArticles(); }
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
    // Leaves the editor, storing unsaved changes first; stays open when that
    // fails, unless the server is away and the person chooses to leave
    // without saving.
    Q_INVOKABLE void leave();

    // The documents of the quote (DocumentActions): the kind wanted, asked in
    // a sheet titled `title`; its preview; its copy handed over to share.
    QCoro::Task<std::optional<DocType>> pickDocType(const QString &title)
    {
        return m_documents.pick(title);
    }
    QCoro::Task<> preview() { return m_documents.preview(); }
    QCoro::Task<> share() { return m_documents.share(); }

    QCoro::Task<> pickClient() { return m_body.pickClient(); }
    void addLine() { m_body.addLine(); }
    void deleteLine(int row) { m_body.deleteLine(row); }
    QCoro::Task<> addFromCatalog() { return m_body.addFromCatalog(); }
    QuoteItem itemFrom(const Product &product) const { return m_body.itemFrom(product); }
    QCoro::Task<> changeCurrency(const QString &code) { return m_body.changeCurrency(code); }
    QCoro::Task<> otherCurrency() { return m_body.otherCurrency(); }
    void currencyChosen(int index) { m_body.currencyChosen(index); }
    void suggestionChosen(int row, int index) { m_body.suggestionChosen(row, index); }

    // The client's signature (Base64 PNG), empty for none.
    void setClientSignature(const QString &base64);
    Q_INVOKABLE void removeSignature();

    // What carries the quote beyond the editor (QuoteFollowUps).
    QCoro::Task<> createSite() { return m_followUps.createSite(); }
    QCoro::Task<> orderFromMaker() { return m_followUps.orderFromMaker(); }
    QCoro::Task<> clientSign() { return m_followUps.clientSign(); }
    QCoro::Task<> invoice() { return m_followUps.invoice(); }

    // Gestures of the view.
    Q_INVOKABLE void start(const QVariant &quoteId, const QVariant &duplicateOf);
    Q_INVOKABLE void saveClicked();
    Q_INVOKABLE void previewClicked();
    Q_INVOKABLE void shareClicked();
    Q_INVOKABLE void createSiteClicked();
    Q_INVOKABLE void orderClicked();
    Q_INVOKABLE void signClicked();
    Q_INVOKABLE void invoiceClicked();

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
    // Asks whether to leave without saving, saying why the save was refused.
    QCoro::Task<> offerToLeaveUnsaved(QString refusal);
    Quote newQuote(std::optional<Quote> duplicateOf) const;
    void fillFields();
    void setDirty(bool dirty);
    DocumentFile document(DocType type) const;
    // Handing a quote to the client is what makes it sent; other documents do not.
    void documentShared(DocType type);

    QPointer<Ui> m_ui;
    Quote m_quote;
    qint64 m_revision = 0; // the stored quote's, when it was read
    bool m_loaded = false;
    bool m_dirty = false;
    QString m_logo;
    QString m_validity;
    QuoteBodyEditor m_body;
    DocumentActions m_documents;
    QuoteFollowUps m_followUps;
};

} // namespace velmor
