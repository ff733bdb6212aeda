#include "quote_edit_screen.h"

#include "clock.h"
#include "currencies.h"
#include "db.h"
#include "format.h"
#include "pdf_service.h"
#include "settings.h"
#include "store_reader.h"
#include "stored_image.h"

namespace velmor {

namespace {

// A whole number of days, or 30.
// The validity typed or stored: 30 days when empty; none when it is no count
// of days.
std::optional<int> daysOf(const QString &text)
{
    return text.trimmed().isEmpty() ? 30 : parseCount(text);
}

} // namespace

QuoteEditController::QuoteEditController(QObject *parent)
    : QObject(parent)
    , m_lines(m_quote, this)
    , m_suggestions(
          m_catalog,
          [this](const Product &product) { return money(priceIn(product), m_quote.currency); },
          this)
    , m_totals(m_quote, m_lines, this)
    , m_documents({.offered = {docTypes.begin(), docTypes.end()},
                   .prepare = [this] { return saveBeforeAction(); },
                   .make = [this](DocType type) { return document(type); },
                   .shared = [this](DocType type) { documentShared(type); }},
                  this)
    , m_followUps(*this)
{
    connect(&m_lines, &QuoteLinesModel::edited, this, &QuoteEditController::changed);
    connect(&m_lines, &QuoteLinesModel::designationEdited, &m_suggestions,
            &ProductSuggestions::search);
    connect(&m_totals, &QuoteTotals::edited, this, &QuoteEditController::changed);
}

void QuoteEditController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    m_documents.setUi(ui);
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

void QuoteEditController::setSubject(const QString &text)
{
    if (m_subject == text)
        return;
    m_subject = text;
    readFields();
    setDirty(true);
}

void QuoteEditController::setNotes(const QString &text)
{
    if (m_notes == text)
        return;
    m_notes = text;
    changed();
}

void QuoteEditController::setValidity(const QString &text)
{
    if (m_validity == text)
        return;
    m_validity = text;
    readFields();
    setDirty(true);
    emit fieldsChanged();
}

QString QuoteEditController::validityError() const
{
    return daysError(m_validity);
}

QString QuoteEditController::clientText() const
{
    if (m_quote.clientName.isEmpty())
        return QStringLiteral("Choisir ou créer le client");
    if (m_quote.clientPhone.isEmpty())
        return m_quote.clientName;
    return m_quote.clientName + QStringLiteral(" · ") + m_quote.clientPhone;
}

QStringList QuoteEditController::currencyOptions() const
{
    QStringList options;
    for (const Currency &entry : currencies())
        options << entry.label();
    if (currencyIndex() == options.size())
        options << m_quote.currency;
    return options;
}

int QuoteEditController::currencyIndex() const
{
    const QList<Currency> &table = currencies();
    const auto found = std::find_if(table.begin(), table.end(), [this](const Currency &entry) {
        return entry.code == m_quote.currency;
    });
    return int(found - table.begin());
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
    if (index < 0 || index >= int(quoteStatuses.size()) || index == statusIndex())
        return;
    m_quote.status = quoteStatuses.at(index);
    changed();
    emit quoteChanged();
}

void QuoteEditController::load(std::optional<qint64> id, std::optional<Quote> duplicateOf)
{
    std::optional<Quote> quote
        = id ? AppDb::instance().quote(*id) : newQuote(std::move(duplicateOf));
    if (!quote) {
        // Deleted since the list was drawn: there is nothing to edit. The page
        // may still be in the making, so it is told once it is there.
        QMetaObject::invokeMethod(this, &QuoteEditController::closeRequested, Qt::QueuedConnection);
        return;
    }
    m_quote = std::move(*quote);
    if (m_quote.items.isEmpty())
        m_quote.items << QuoteItem();
    m_logo = storedImageAddress(Settings::instance().get(QStringLiteral("logo_b64")));
    fillFields();
    m_lines.reset();
    m_loaded = true;
    // A new quote, and a copy, is stored when the editor is left, even untouched.
    setDirty(!id);
    emit loadedChanged();
    emit quoteChanged();
}

void QuoteEditController::loadArticles()
{
    if (m_articlesRequested)
        return;
    m_articlesRequested = true;
    readArticles();
}

QCoro::Task<> QuoteEditController::readArticles()
{
    QPointer self(this);
    ProductCatalog catalog;
    try {
        catalog = co_await readInBackground(readCatalog);
    } catch (const DbError &) {
        // Without the catalogue the lines are typed by hand: the editor stays
        // usable, and there is nothing the person could do about it here.
        co_return;
    }
    if (!self)
        co_return;
    m_catalog = std::move(catalog);
    m_articlesLoaded = true;
    m_suggestions.refresh();
    emit articlesLoaded();
}

Quote QuoteEditController::newQuote(std::optional<Quote> duplicateOf) const
{
    Settings &settings = Settings::instance();
    Quote quote;
    if (duplicateOf) {
        quote = std::move(*duplicateOf);
    } else {
        quote.currency = settings.get(QStringLiteral("default_currency"), QStringLiteral("USD"));
        quote.laborMode = modeOf(settings.get(QStringLiteral("labor_mode")));
        quote.laborValue
            = settings.getNum(QStringLiteral("labor_value"), numberField(quote.laborMode));
        quote.contingencyMode = modeOf(settings.get(QStringLiteral("contingency_mode")));
        quote.contingencyValue = settings.getNum(QStringLiteral("contingency_value"),
                                                 numberField(quote.contingencyMode));
        quote.taxPercent = settings.getNum(QStringLiteral("tax_percent"), NumberField::percent);
    }
    quote.id.reset();
    quote.number = settings.nextQuoteNumber();
    quote.date = Clock::now();
    quote.validityDays = daysOf(settings.get(QStringLiteral("validity_days"))).value_or(30);
    quote.status = QuoteStatus::draft;
    quote.clientSignature.clear();
    return quote;
}

void QuoteEditController::fillFields()
{
    m_subject = m_quote.subject;
    m_notes = m_quote.notes;
    m_validity = QString::number(m_quote.validityDays);
    emit fieldsChanged();
    m_totals.fill();
}

void QuoteEditController::changed()
{
    readFields();
    setDirty(true);
    m_totals.refresh();
}

void QuoteEditController::readFields()
{
    m_quote.subject = m_subject.trimmed();
    m_quote.notes = m_notes.trimmed();
    m_quote.validityDays = daysOf(m_validity).value_or(m_quote.validityDays);
    m_totals.readFields();
}

std::optional<QString> QuoteEditController::unreadableNumber() const
{
    std::optional<QString> field = m_lines.unreadableField();
    if (!field && !validityError().isEmpty())
        field = QStringLiteral("la validité");
    if (!field)
        field = m_totals.unreadableField();
    if (!field)
        return std::nullopt;
    return QStringLiteral("Corrigez ") + *field
        + QStringLiteral(" : ce n’est pas un nombre lisible.");
}

std::optional<QString> QuoteEditController::store()
{
    if (std::optional<QString> refusal = unreadableNumber())
        return refusal;
    readFields();
    try {
        AppDb::instance().saveQuote(m_quote);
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
    if (!m_dirty) {
        emit closeRequested();
        return;
    }
    // A number to mend is said: the editor stays open until it is.
    if (const std::optional<QString> refusal = unreadableNumber())
        m_ui->toast(*refusal);
    else if (save(true))
        emit closeRequested();
}

QCoro::Task<> QuoteEditController::pickClient()
{
    const QVariantMap arguments {
        {QStringLiteral("clients"), QVariant::fromValue(AppDb::instance().clients())}};
    const QString picker = QStringLiteral("ClientPickerSheet");
    QPointer self(this);
    const QVariant picked = co_await m_ui->open(picker, arguments);
    if (!self || picked.metaType() != QMetaType::fromType<Client>())
        co_return;
    Client client = picked.value<Client>();
    if (!client.id) {
        try {
            AppDb::instance().saveClient(client);
        } catch (const DbError &error) {
            // The quote keeps its client; the person may type the new one again.
            m_ui->toast(refusalReason(error));
            co_return;
        }
    }
    m_quote.clientId = client.id;
    m_quote.clientName = client.name;
    m_quote.clientPhone = client.phone;
    m_quote.clientEmail = client.email;
    m_quote.clientAddress = client.address;
    changed();
    emit quoteChanged();
}

DocumentFile QuoteEditController::document(DocType type) const
{
    return {PdfService::build(m_quote, type), PdfService::fileName(m_quote, type),
            label(type) + QLatin1Char(' ') + PdfService::docNumber(m_quote, type)};
}

void QuoteEditController::documentShared(DocType type)
{
    if (type == DocType::quote && m_quote.status == QuoteStatus::draft)
        advanceTo(QuoteStatus::sent);
}

void QuoteEditController::addLine()
{
    m_lines.append(QuoteItem());
    changed();
    emit lineAdded(m_lines.rowCount() - 1);
}

void QuoteEditController::deleteLine(int row)
{
    m_lines.removeAt(row);
    if (m_lines.rowCount() == 0)
        m_lines.append(QuoteItem());
    changed();
}

QCoro::Task<> QuoteEditController::addFromCatalog()
{
    QPointer self(this);
    const QString picker = QStringLiteral("ProductPickerSheet");
    const QVariant picked = co_await m_ui->open(picker);
    if (!self)
        co_return;
    const QList<Product> products = picked.value<QList<Product>>();
    if (products.isEmpty())
        co_return;
    m_lines.removeEmpty();
    for (const Product &product : products) {
        m_lines.append(itemFrom(product));
        tellUnreadableRate(product);
    }
    changed();
}

void QuoteEditController::tellUnreadableRate(const Product &product)
{
    if (const auto code = Settings::instance().unreadableRate(product.currency, m_quote.currency))
        m_ui->toast(QStringLiteral("Le taux ") + *code
                    + QStringLiteral(" de Paramètres est illisible : le prix de l’article n’est "
                                     "pas converti."));
}

double QuoteEditController::priceIn(const Product &product) const
{
    return Settings::instance()
        .convert(product.price, product.currency, m_quote.currency)
        .value_or(product.price);
}

QuoteItem QuoteEditController::itemFrom(const Product &product) const
{
    QuoteItem item;
    item.designation = designationOf(product);
    item.unit = product.unit;
    item.qty = 1;
    item.unitPrice = priceIn(product);
    item.productRemoteId = product.remoteId;
    return item;
}

void QuoteEditController::select(int row, const Product &product)
{
    m_suggestions.clear();
    m_lines.select(row, product, priceIn(product));
    tellUnreadableRate(product);
}

QCoro::Task<> QuoteEditController::changeCurrency(const QString &code)
{
    const QString old = m_quote.currency;
    if (code == old)
        co_return;
    if (const std::optional<QString> refusal = unreadableNumber()) {
        m_ui->toast(*refusal);
        emit quoteChanged(); // the currency picker shows the quote's currency again
        co_return;
    }
    readFields();
    if (hasAmountsToConvert()) {
        if (Settings::instance().convert(1, old, code)) {
            QPointer self(this);
            const QString question = QStringLiteral("Convertir les montants de ") + old
                + QStringLiteral(" en ") + code + QStringLiteral(" ?");
            const QString ok = QStringLiteral("Convertir");
            const bool confirmed = co_await m_ui->confirm(question, ok);
            if (!self)
                co_return;
            if (confirmed)
                convertAmounts(old, code);
        } else if (const auto unreadable = Settings::instance().unreadableRate(old, code)) {
            m_ui->toast(QStringLiteral("Le taux ") + *unreadable
                        + QStringLiteral(" de Paramètres est illisible : les montants ne sont pas "
                                         "convertis."));
        } else {
            m_ui->toast(QStringLiteral("Pas de taux ") + code
                        + QStringLiteral(" dans Paramètres : les montants ne sont pas convertis."));
        }
    }
    // The currency changes in every case; unconverted numbers are read in the new one.
    m_quote.currency = code;
    changed();
    m_lines.refreshAmounts();
    m_suggestions.refreshPrices();
    emit quoteChanged();
}

bool QuoteEditController::hasAmountsToConvert() const
{
    const bool pricedLine = std::any_of(m_quote.items.begin(), m_quote.items.end(),
                                        [](const QuoteItem &item) { return item.unitPrice > 0; });
    return pricedLine || (m_quote.laborMode == AmountMode::amount && m_quote.laborValue > 0);
}

void QuoteEditController::convertAmounts(const QString &from, const QString &to)
{
    const auto convert = [&](double amount) {
        return Settings::instance().convert(amount, from, to).value_or(amount);
    };
    for (QuoteItem &item : m_quote.items)
        item.unitPrice = convert(item.unitPrice);
    m_lines.refillPrices();
    readFields();
    m_totals.convertAmounts(convert);
}

QCoro::Task<> QuoteEditController::otherCurrency()
{
    QPointer self(this);
    const QString dialog = QStringLiteral("OtherCurrencyDialog");
    const QVariant typed = co_await m_ui->open(dialog);
    if (!self)
        co_return;
    const QString code = typed.toString().trimmed().toUpper();
    if (!code.isEmpty())
        co_await changeCurrency(code);
}

void QuoteEditController::setClientSignature(const QString &base64)
{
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

void QuoteEditController::clientClicked()
{
    pickClient();
}

void QuoteEditController::previewClicked()
{
    preview();
}

void QuoteEditController::shareClicked()
{
    share();
}

void QuoteEditController::catalogClicked()
{
    addFromCatalog();
}

void QuoteEditController::currencyChosen(int index)
{
    // The extra entry past the table is the quote's own currency: no change.
    if (index >= 0 && index < currencies().size())
        changeCurrency(currencies().at(index).code);
}

void QuoteEditController::otherCurrencyClicked()
{
    otherCurrency();
}

void QuoteEditController::suggestionChosen(int row, int index)
{
    select(row, m_suggestions.productAt(index));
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

void QuoteEditController::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged();
}

} // namespace velmor
