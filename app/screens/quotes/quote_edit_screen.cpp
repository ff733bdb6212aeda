/*
 * Holds one quote in memory while it is edited and moves it between the database, the typed fields
 * and the actions that need it stored. load fills m_quote and notes its revision; m_body and the
 * validity field then edit that quote, and their changes set the dirty mark. store reads the typed
 * texts back, writes the quote against the noted revision and clears the mark. Saving, leaving and
 * the follow-ups that need a stored quote go through store, and differ in what they tell the
 * person when it refuses.
 */
#include "quote_edit_screen.h"

#include "clock.h"
#include "db.h"
#include "format.h"
#include "pdf_service.h"
#include "settings.h"
#include "stale_record.h"
#include "stored_image.h"

namespace velmor {

namespace {

// A whole number of days, or 30.
// The validity typed or stored: 30 days when empty; none when it is no count
// of days.
std::optional<int> daysOf(const QString &text)
{
    // Blank text gets the default, while text parseCount refuses comes back as none, so each
    // caller picks its own fallback: newQuote takes 30, readFields keeps the last good value.
    return text.trimmed().isEmpty() ? 30 : parseCount(text);
}

} // namespace

// m_quote is declared before m_body, so it is already built when the body receives it.
// QuoteFollowUps only keeps the reference to this controller, which is still being constructed at
// that point.
QuoteEditController::QuoteEditController(QObject *parent)
    : QObject(parent)
    , m_body(
          m_quote,
          [this]() -> std::optional<QString> {
              // The validity field lives outside the body, so the body is given this way to ask
              // about it: the field's name when its text has an error, none otherwise.
              if (validityError().isEmpty())
                  return std::nullopt;
              return QStringLiteral("la validité");
          },
          this)
    , m_documents({.offered = {docTypes.begin(), docTypes.end()},
                   .prepare = [this] { return saveBeforeAction(); },
                   .make = [this](DocType type) { return document(type); },
                   .shared = [this](DocType type) { documentShared(type); }},
                  this)
    , m_followUps(*this)
{
    connect(&m_body, &QuoteBodyEditor::edited, this, [this] { setDirty(true); });
    connect(&m_body, &QuoteBodyEditor::quoteChanged, this, &QuoteEditController::quoteChanged);
    connect(&m_body, &QuoteBodyEditor::lineAdded, this, &QuoteEditController::lineAdded);
    connect(&m_body, &QuoteBodyEditor::articlesLoaded, this, &QuoteEditController::articlesLoaded);
}

void QuoteEditController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    // The documents and the body are each handed the Ui as well, so all must change together.
    m_documents.setUi(ui);
    m_body.setUi(ui);
    emit uiChanged();
}

QString QuoteEditController::companyName() const
{
    const QString name = Settings::instance().get(QStringLiteral("company_name"));
    return name.isEmpty() ? QStringLiteral("Mon entreprise") : name;
}

QString QuoteEditController::date() const
{
    return fmtDate(m_quote.date);
}

void QuoteEditController::setValidity(const QString &text)
{
    if (m_validity == text)
        return;
    m_validity = text;
    // The text is kept even when it cannot be read. With 45 days in the quote, an unreadable text
    // stays in the field while m_quote keeps 45; a cleared field sets 30.
    readFields();
    setDirty(true);
    emit fieldsChanged();
}

QString QuoteEditController::validityError() const
{
    return daysError(m_validity);
}

QStringList QuoteEditController::statusOptions() const
{
    QStringList options;
    for (QuoteStatus status : quoteStatuses)
        options << label(status);
    return options;
}

int QuoteEditController::statusIndex() const
{
    return int(std::find(quoteStatuses.begin(), quoteStatuses.end(), m_quote.status)
               - quoteStatuses.begin());
}

void QuoteEditController::setStatusIndex(int index)
{
    // The current index is refused too, so a view that writes back the index it was just told does
    // not mark the quote as changed.
    if (index < 0 || index >= int(quoteStatuses.size()) || index == statusIndex())
        return;
    m_quote.status = quoteStatuses.at(index);
    changed();
    emit quoteChanged();
}

void QuoteEditController::load(std::optional<qint64> id, std::optional<Quote> duplicateOf)
{
    // The revision first: a save made between the two reads is then taken
    // for one made after, and refused rather than overwritten.
    m_revision = id ? AppDb::instance().revision(QStringLiteral("quotes"), *id) : 0;
    // A given id wins over duplicateOf. newQuote always returns a quote, so an empty result here
    // means the stored one was not found.
    std::optional<Quote> quote
        = id ? AppDb::instance().quote(*id) : newQuote(std::move(duplicateOf));
    if (!quote) {
        // Deleted since the list was drawn: there is nothing to edit. The page
        // may still be in the making, so it is told once it is there.
        QMetaObject::invokeMethod(this, &QuoteEditController::closeRequested, Qt::QueuedConnection);
        return;
    }
    m_quote = std::move(*quote);
    m_logo = storedImageAddress(Settings::instance().get(QStringLiteral("logo_b64")));
    // The texts are filled before loadedChanged goes out, so a view that reacts to it finds this
    // quote's fields and not the former ones.
    fillFields();
    m_loaded = true;
    // A new quote, and a copy, is stored when the editor is left, even untouched.
    setDirty(!id);
    emit loadedChanged();
    emit quoteChanged();
}

Quote QuoteEditController::newQuote(std::optional<Quote> duplicateOf) const
{
    Settings &settings = Settings::instance();
    Quote quote = duplicateOf ? std::move(*duplicateOf) : quoteWithDefaults();
    // A copy keeps the content of its source but not its identity: id, number, date, validity,
    // status and signature are all set anew below.
    quote.id.reset();
    quote.number = settings.nextQuoteNumber();
    quote.date = Clock::now();
    // The validity comes from the settings even for a copy: the copy of a 60-day quote starts at
    // 30 when the setting is blank or unreadable.
    quote.validityDays = daysOf(settings.get(QStringLiteral("validity_days"))).value_or(30);
    quote.status = QuoteStatus::draft;
    // The client signed the source, not this copy.
    quote.clientSignature.clear();
    return quote;
}

void QuoteEditController::fillFields()
{
    m_validity = QString::number(m_quote.validityDays);
    emit fieldsChanged();
    m_body.reset();
}

void QuoteEditController::changed()
{
    m_body.changed();
}

void QuoteEditController::readFields()
{
    m_quote.validityDays = daysOf(m_validity).value_or(m_quote.validityDays);
    m_body.readFields();
}

std::optional<QString> QuoteEditController::store()
{
    // This must come before readFields, which silently keeps the last good number when a text
    // cannot be read; the quote would then be stored with a value other than the one on screen.
    if (std::optional<QString> refusal = m_body.unreadableNumber())
        return refusal;
    readFields();
    try {
        // m_revision says which stored version these edits started from; a newer one in the
        // database ends in StaleRecord.
        AppDb::instance().saveQuote(m_quote, &m_revision);
    } catch (const StaleRecord &stale) {
        offerStaleChoice(
            *m_ui, *this, stale.sqliteText(), [this] { load(m_quote.id, std::nullopt); },
            [this] {
                // The edits live on as a separate quote: without the id and with a fresh number it
                // no longer competes with the stored one, and 0 is the revision load gives a quote
                // not yet stored.
                m_quote.id.reset();
                m_quote.number = Settings::instance().nextQuoteNumber();
                m_revision = 0;
                emit quoteChanged();
                save(false);
            });
        return stale.sqliteText();
    } catch (const DbError &error) {
        return refusalReason(error);
    }
    setDirty(false);
    return std::nullopt;
}

bool QuoteEditController::save(bool quiet)
{
    const std::optional<QString> refusal = store();
    if (!quiet)
        m_ui->toast(refusal.value_or(QStringLiteral("Devis enregistré.")));
    return !refusal;
}

// Stores even when nothing is marked as changed, so an action that follows can count on the quote
// being in the database.
bool QuoteEditController::saveBeforeAction()
{
    const std::optional<QString> refusal = store();
    if (refusal)
        m_ui->toast(*refusal);
    return !refusal;
}

void QuoteEditController::advanceTo(QuoteStatus status)
{
    m_quote.status = status;
    save(true);
    emit quoteChanged();
}

void QuoteEditController::leave()
{
    // A clean quote closes without touching the database. Otherwise the editor closes after a
    // successful store; leaving without saving is offered only when the database connection is
    // lost, and a stale record has had its own choice offered within store.
    if (!m_dirty) {
        emit closeRequested();
        return;
    }
    // A number to mend is said: the editor stays open until it is.
    if (const std::optional<QString> refusal = m_body.unreadableNumber())
        m_ui->toast(*refusal);
    else if (const std::optional<QString> refusal = store(); !refusal)
        emit closeRequested();
    else if (AppDb::instance().isLost())
        offerToLeaveUnsaved(*refusal);
}

QCoro::Task<> QuoteEditController::offerToLeaveUnsaved(QString refusal)
{
    // The controller may be destroyed while the question is open, so it is checked before the
    // signal. The refusal is taken by value because leave's own string is gone by then.
    QPointer self(this);
    const bool leaving = co_await m_ui->confirm(
        refusal
            + QStringLiteral("\n\nQuitter sans enregistrer ? Ce qui a été saisi depuis le "
                             "dernier enregistrement sera perdu."),
        QStringLiteral("Quitter sans enregistrer"));
    if (self && leaving)
        emit closeRequested();
}

DocumentFile QuoteEditController::document(DocType type) const
{
    // The PDF is built from the quote in memory, not from its stored copy.
    return {PdfService::build(m_quote, type), PdfService::fileName(m_quote, type),
            label(type) + QLatin1Char(' ') + PdfService::docNumber(m_quote, type)};
}

void QuoteEditController::documentShared(DocType type)
{
    // Only a draft moves on: an accepted quote that is shared again stays accepted.
    if (type == DocType::quote && m_quote.status == QuoteStatus::draft)
        advanceTo(QuoteStatus::sent);
}

void QuoteEditController::setClientSignature(const QString &base64)
{
    // This changes the quote in memory only. clientSign stores it right after; a removed signature
    // waits for the next save.
    m_quote.clientSignature = base64;
    changed();
    emit quoteChanged();
}

void QuoteEditController::removeSignature()
{
    setClientSignature({});
}

void QuoteEditController::start(const QVariant &quoteId, const QVariant &duplicateOf)
{
    std::optional<qint64> id;
    // Both tests are needed: QML's undefined arrives as an invalid variant, its null as a valid
    // one that is null.
    if (quoteId.isValid() && !quoteId.isNull())
        id = quoteId.toLongLong();
    std::optional<Quote> source;
    if (duplicateOf.metaType() == QMetaType::fromType<Quote>())
        source = duplicateOf.value<Quote>();
    load(id, std::move(source));
}

void QuoteEditController::saveClicked()
{
    save();
}

void QuoteEditController::previewClicked()
{
    // The returned task is not awaited: a QCoro task starts at once and runs on by itself. The
    // handlers below do the same.
    preview();
}

void QuoteEditController::shareClicked()
{
    share();
}

void QuoteEditController::createSiteClicked()
{
    createSite();
}

void QuoteEditController::orderClicked()
{
    orderFromMaker();
}

void QuoteEditController::signClicked()
{
    clientSign();
}

void QuoteEditController::invoiceClicked()
{
    invoice();
}

void QuoteEditController::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged();
}

} // namespace velmor
