/*
 * Keeps a borrowed quote record in step with the typed texts, the lines and the totals. Most edits
 * end in changed, which copies the texts into the record, tells the owner, then refreshes the
 * totals. Picking a client, articles or a currency runs as a coroutine that awaits a sheet or
 * dialog and checks that the editor still exists before going on. The owner must give the Ui
 * before those gestures, and call reset after replacing the record's content.
 */
#include "quote_body_editor.h"

#include "currencies.h"
#include "db.h"
#include "format.h"
#include "settings.h"
#include "store_reader.h"

namespace velmor {

Quote quoteWithDefaults()
{
    Settings &settings = Settings::instance();
    Quote quote;
    quote.currency = settings.get(QStringLiteral("default_currency"), QStringLiteral("USD"));
    // Each mode is read before its value, because the mode decides which kind of number field the
    // value is read as.
    quote.laborMode = modeOf(settings.get(QStringLiteral("labor_mode")));
    quote.laborValue = settings.getNum(QStringLiteral("labor_value"), numberField(quote.laborMode));
    quote.contingencyMode = modeOf(settings.get(QStringLiteral("contingency_mode")));
    quote.contingencyValue = settings.getNum(QStringLiteral("contingency_value"),
                                             numberField(quote.contingencyMode));
    quote.taxPercent = settings.getNum(QStringLiteral("tax_percent"), NumberField::percent);
    return quote;
}

// The price function reads the record's currency at each call, so it follows a change of currency
// without being replaced. m_catalog is declared before m_suggestions, which keeps a reference to
// it: it is built earlier and destroyed later.
QuoteBodyEditor::QuoteBodyEditor(Quote &quote, UnreadableField ownFields, QObject *parent)
    : QObject(parent)
    , m_quote(quote)
    , m_ownFields(std::move(ownFields))
    , m_lines(m_quote, this)
    , m_suggestions(
          m_catalog,
          [this](const Product &product) { return money(priceIn(product), m_quote.currency); },
          this)
    , m_totals(m_quote, m_lines, this)
{
    connect(&m_lines, &QuoteLinesModel::edited, this, &QuoteBodyEditor::changed);
    // A designation being typed goes straight to the suggestions with its row and text; the
    // record's change is told separately by edited.
    connect(&m_lines, &QuoteLinesModel::designationEdited, &m_suggestions,
            &ProductSuggestions::search);
    connect(&m_totals, &QuoteTotals::edited, this, &QuoteBodyEditor::changed);
}

void QuoteBodyEditor::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged();
}

void QuoteBodyEditor::setSubject(const QString &text)
{
    if (m_subject == text)
        return;
    m_subject = text;
    // The subject has no part in the amounts, so the record is updated and the owner told without
    // refreshing the totals.
    readFields();
    emit edited();
}

void QuoteBodyEditor::setNotes(const QString &text)
{
    if (m_notes == text)
        return;
    m_notes = text;
    changed();
}

QString QuoteBodyEditor::clientText() const
{
    if (m_quote.clientName.isEmpty())
        return QStringLiteral("Choisir ou créer le client");
    if (m_quote.clientPhone.isEmpty())
        return m_quote.clientName;
    return m_quote.clientName + QStringLiteral(" · ") + m_quote.clientPhone;
}

QStringList QuoteBodyEditor::currencyOptions() const
{
    QStringList options;
    for (const Currency &entry : currencies())
        options << entry.label();
    // An index equal to the table's size means the record's code was not found. With a table of 5
    // currencies, the code is added as entry 5, exactly the index currencyIndex returns.
    if (currencyIndex() == options.size())
        options << m_quote.currency;
    return options;
}

int QuoteBodyEditor::currencyIndex() const
{
    const QList<Currency> &table = currencies();
    const auto found = std::find_if(table.begin(), table.end(), [this](const Currency &entry) {
        return entry.code == m_quote.currency;
    });
    return int(found - table.begin());
}

void QuoteBodyEditor::reset()
{
    // The sheet shows at least one line to type in, even for a record that has none.
    if (m_quote.items.isEmpty())
        m_quote.items << QuoteItem();
    m_subject = m_quote.subject;
    m_notes = m_quote.notes;
    emit fieldsChanged();
    m_totals.fill();
    m_lines.reset();
    emit quoteChanged();
}

void QuoteBodyEditor::readFields()
{
    // Only the record gets the trimmed text. The field keeps what was typed, so a space at the end
    // of a word is not taken away while the person goes on typing.
    m_quote.subject = m_subject.trimmed();
    m_quote.notes = m_notes.trimmed();
    m_totals.readFields();
}

void QuoteBodyEditor::changed()
{
    // The record is brought up to date first, so that whoever receives edited finds the new texts
    // in it.
    readFields();
    emit edited();
    m_totals.refresh();
}

std::optional<QString> QuoteBodyEditor::unreadableNumber() const
{
    // The first unreadable field wins, in the order lines, owner's own field, totals; the later
    // ones are asked only when the earlier ones can be read.
    std::optional<QString> field = m_lines.unreadableField();
    if (!field && m_ownFields)
        field = m_ownFields();
    if (!field)
        field = m_totals.unreadableField();
    if (!field)
        return std::nullopt;
    return QStringLiteral("Corrigez ") + *field
        + QStringLiteral(" : ce n’est pas un nombre lisible.");
}

void QuoteBodyEditor::loadArticles()
{
    if (m_articlesRequested)
        return;
    // Set before the read starts, so a second call made while it is still running does not start
    // another.
    m_articlesRequested = true;
    readArticles();
}

QCoro::Task<> QuoteBodyEditor::readArticles()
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
    // The suggestions refer to this very member, so they see the new articles at once; the refresh
    // then replaces the matches, whose indexes belonged to the former content.
    m_catalog = std::move(catalog);
    m_articlesLoaded = true;
    m_suggestions.refresh();
    emit articlesLoaded();
}

QCoro::Task<> QuoteBodyEditor::pickClient()
{
    const QVariantMap arguments {
        {QStringLiteral("clients"), QVariant::fromValue(AppDb::instance().clients())}};
    const QString picker = QStringLiteral("ClientPickerSheet");
    QPointer self(this);
    const QVariant picked = co_await m_ui->open(picker, arguments);
    // Anything but a Client, such as the empty value of a sheet closed without a choice, leaves
    // the record as it is.
    if (!self || picked.metaType() != QMetaType::fromType<Client>())
        co_return;
    Client client = picked.value<Client>();
    // A client without an id is not stored yet. It is saved before the record is touched, so a
    // refused save cannot leave the record half changed.
    if (!client.id) {
        try {
            AppDb::instance().saveClient(client);
        } catch (const DbError &error) {
            // The record keeps its client; the person may type the new one again.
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

void QuoteBodyEditor::addLine()
{
    m_lines.append(QuoteItem());
    changed();
    emit lineAdded(m_lines.rowCount() - 1);
}

void QuoteBodyEditor::deleteLine(int row)
{
    m_lines.removeAt(row);
    // Deleting the last remaining line leaves a blank one in its place, so the editor is never
    // without a line.
    if (m_lines.rowCount() == 0)
        m_lines.append(QuoteItem());
    changed();
}

QCoro::Task<> QuoteBodyEditor::addFromCatalog()
{
    QPointer self(this);
    const QString picker = QStringLiteral("ProductPickerSheet");
    const QVariant picked = co_await m_ui->open(picker);
    if (!self)
        co_return;
    const QList<Product> products = picked.value<QList<Product>>();
    // A closed sheet gives no list, which reads as an empty one here. Leaving at this point also
    // keeps the existing lines from being cleared out when there is nothing to put in their place.
    if (products.isEmpty())
        co_return;
    m_lines.removeEmpty();
    for (const Product &product : products) {
        m_lines.append(itemFrom(product));
        tellUnreadableRate(product);
    }
    // Called once after the loop, so the totals are refreshed a single time however many articles
    // were added.
    changed();
}

void QuoteBodyEditor::tellUnreadableRate(const Product &product)
{
    if (const auto code = Settings::instance().unreadableRate(product.currency, m_quote.currency))
        m_ui->toast(QStringLiteral("Le taux ") + *code
                    + QStringLiteral(" de Paramètres est illisible : le prix de l’article n’est "
                                     "pas converti."));
}

double QuoteBodyEditor::priceIn(const Product &product) const
{
    // Without a usable rate the number stays as it is: a price of 100 is still 100, then read in
    // the record's currency.
    return Settings::instance()
        .convert(product.price, product.currency, m_quote.currency)
        .value_or(product.price);
}

QuoteItem QuoteBodyEditor::itemFrom(const Product &product) const
{
    QuoteItem item;
    item.designation = designationOf(product);
    item.unit = product.unit;
    item.qty = 1;
    item.unitPrice = priceIn(product);
    item.productRemoteId = product.remoteId;
    return item;
}

void QuoteBodyEditor::select(int row, const Product &product)
{
    // Clearing drops the matches, not the articles: `product` may come from productAt, which
    // refers into the catalogue, so it stays valid for the lines below.
    m_suggestions.clear();
    m_lines.select(row, product, priceIn(product));
    tellUnreadableRate(product);
}

QCoro::Task<> QuoteBodyEditor::changeCurrency(const QString &code)
{
    // A copy is needed because the record's currency is overwritten further down, while the
    // conversion and the messages still need the former code.
    const QString old = m_quote.currency;
    if (code == old)
        co_return;
    if (const std::optional<QString> refusal = unreadableNumber()) {
        m_ui->toast(*refusal);
        emit quoteChanged(); // the currency picker shows the record's currency again
        co_return;
    }
    // Brings the typed totals into the record, since the check for amounts to convert looks at the
    // record's labour value.
    readFields();
    if (hasAmountsToConvert()) {
        // Converting 1 only tests whether a conversion exists; the result is not used. When it
        // fails, the two branches below tell an unreadable rate from a missing one.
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
    // The steps from here on need the new currency already in the record: the suggestions' price
    // function reads it from there.
    changed();
    m_lines.refreshAmounts();
    m_suggestions.refreshPrices();
    emit quoteChanged();
}

bool QuoteBodyEditor::hasAmountsToConvert() const
{
    const bool pricedLine = std::any_of(m_quote.items.begin(), m_quote.items.end(),
                                        [](const QuoteItem &item) { return item.unitPrice > 0; });
    // Labour counts only as an amount of money: a labour of 10 percent is the same in every
    // currency and needs no conversion.
    return pricedLine || (m_quote.laborMode == AmountMode::amount && m_quote.laborValue > 0);
}

void QuoteBodyEditor::convertAmounts(const QString &from, const QString &to)
{
    const auto convert = [&](double amount) {
        // Falls back on the unchanged amount, as priceIn does. The same function is handed to the
        // totals below, so lines and totals follow one rule.
        return Settings::instance().convert(amount, from, to).value_or(amount);
    };
    for (QuoteItem &item : m_quote.items)
        item.unitPrice = convert(item.unitPrice);
    // The prices were changed directly in the record, behind the lines model, which must therefore
    // take them up again.
    m_lines.refillPrices();
    readFields();
    m_totals.convertAmounts(convert);
}

QCoro::Task<> QuoteBodyEditor::otherCurrency()
{
    QPointer self(this);
    const QString dialog = QStringLiteral("OtherCurrencyDialog");
    const QVariant typed = co_await m_ui->open(dialog);
    if (!self)
        co_return;
    // Typed codes are normalised before they are compared with the record's: " eur " becomes
    // "EUR". An empty answer changes nothing.
    const QString code = typed.toString().trimmed().toUpper();
    // Awaiting keeps the local `code` alive until changeCurrency has finished; it takes the code
    // by reference and uses it again after its own question.
    if (!code.isEmpty())
        co_await changeCurrency(code);
}

void QuoteBodyEditor::clientClicked()
{
    // The task is not awaited: the gesture returns as soon as the sheet is open, and the coroutine
    // goes on when the person answers. The other gestures that open a sheet work the same way.
    pickClient();
}

void QuoteBodyEditor::catalogClicked()
{
    addFromCatalog();
}

void QuoteBodyEditor::currencyChosen(int index)
{
    // The extra entry past the table is the record's own currency: no change.
    if (index >= 0 && index < currencies().size())
        changeCurrency(currencies().at(index).code);
}

void QuoteBodyEditor::otherCurrencyClicked()
{
    otherCurrency();
}

void QuoteBodyEditor::suggestionChosen(int row, int index)
{
    // `index` is a row of the suggestions and `row` a line of the quote. The index must be one the
    // list currently holds, since productAt does not check it.
    select(row, m_suggestions.productAt(index));
}

} // namespace velmor
