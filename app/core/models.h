#pragma once

#include "column_map.h"
#include "format.h"
#include "main.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace velmor {

// How labour, contingencies and the discount of a quote are given.
enum class AmountMode {
    percent, // a percentage of a base amount
    amount, // an amount in the quote's currency
};

enum class QuoteStatus { draft, sent, accepted, refused };

// The kinds of document printed from a quote; never stored.
enum class DocType { quote, proforma, purchaseOrder, deliveryNote };

inline constexpr std::array<QuoteStatus, 4> quoteStatuses {
    QuoteStatus::draft, QuoteStatus::sent, QuoteStatus::accepted, QuoteStatus::refused};
inline constexpr std::array<DocType, 4> docTypes {DocType::quote, DocType::proforma,
                                                  DocType::purchaseOrder, DocType::deliveryNote};

// `amount` for the text "amount", `percent` for anything else (also a null text).
VELMOR_APP_EXPORT AmountMode modeOf(const QString &text);
// How a value given in `mode` is typed: a percentage may end with "%".
VELMOR_APP_EXPORT NumberField numberField(AmountMode mode);
// The status stored under `name`; `draft` for any other text.
VELMOR_APP_EXPORT QuoteStatus quoteStatusOf(const QString &name);

// The names the enumerations are stored under ("percent", "draft", …).
VELMOR_APP_EXPORT QString storedName(AmountMode mode);
VELMOR_APP_EXPORT QString storedName(QuoteStatus status);

// "Brouillon", "Envoyé", "Accepté", "Refusé".
VELMOR_APP_EXPORT QString label(QuoteStatus status);
// "Devis", "Facture proforma", "Bon de commande", "Bon de livraison".
VELMOR_APP_EXPORT QString label(DocType type);
// The prefix of the document number: empty, "PF", "BC", "BL".
VELMOR_APP_EXPORT QString prefix(DocType type);

// One line of a quote. Lines have no identity of their own: they are known by
// their place in Quote::items, and their rows are rewritten on every save.
struct VELMOR_APP_EXPORT QuoteItem
{
    QString designation;
    QString unit = QStringLiteral("pce");
    double qty = 1;
    double unitPrice = 0;
    std::optional<QString> productRemoteId; // set when taken from the maker's catalogue

    // Reads "designation", "unit", "qty", "unit_price", "product_remote_id"
    // ("id" must be an integer or absent; "position" and "kind" are ignored).
    // Throws ColumnMapError on a value of the wrong kind.
    static QuoteItem fromMap(const ColumnMap &map);
    QuoteItem copy() const;
    // A blank designation and a unit price of exactly 0: not saved, not printed.
    bool isEmpty() const;
    // qty × unitPrice, the line's amount, unrounded (Quote::lineAmount rounds it).
    double amount() const;

    bool operator==(const QuoteItem &other) const = default;
};

struct VELMOR_APP_EXPORT Quote
{
    std::optional<qint64> id; // none until the first save
    QString number;
    QDateTime date;
    int validityDays = 30;
    std::optional<qint64> clientId;
    // A copy of the client taken when the quote was made.
    QString clientName;
    QString clientPhone;
    QString clientEmail;
    QString clientAddress;
    QString subject;
    QString currency = QStringLiteral("USD");
    AmountMode laborMode = AmountMode::percent;
    double laborValue = 0;
    AmountMode contingencyMode = AmountMode::percent;
    double contingencyValue = 0;
    AmountMode discountMode = AmountMode::percent;
    double discountValue = 0; // stored as "discount_percent" whatever the mode
    double taxPercent = 0;
    QString notes;
    QuoteStatus status = QuoteStatus::draft;
    QString clientSignature; // Base64 of a PNG, or empty
    QList<QuoteItem> items; // not part of the map: the store keeps them in quote_items

    // Throws ColumnMapError on a value of the wrong kind. An absent, NULL or
    // unreadable date reads as Clock::now(). `items` starts empty.
    static Quote fromMap(const ColumnMap &map);
    // The quotes columns in table order, ending with "updated_at" = Clock::now().
    ColumnMap toMap() const;

    // The decimals of the quote's currency.
    int decimals() const;
    // `item`'s amount rounded to the currency's decimals, as printed.
    double lineAmount(const QuoteItem &item) const;

    // Totals in the quote's currency, recomputed on every call. Each is
    // rounded to the currency's decimals from amounts rounded so: the line
    // amounts, labour, contingencies, discount and tax add up to the totals
    // as printed, to the last cent.
    double materials() const;
    double labor() const;
    double contingency() const;
    double subtotal() const;
    double discount() const;
    double net() const;
    double tax() const;
    double total() const;

    bool operator==(const Quote &other) const = default;
};

struct VELMOR_APP_EXPORT Client
{
    std::optional<qint64> id;
    QString name;
    QString phone;
    QString email;
    QString address;

    static Client fromMap(const ColumnMap &map); // throws ColumnMapError
    ColumnMap toMap() const; // "id", "name", "phone", "email", "address"

    bool operator==(const Client &other) const = default;
};

// A catalogue article: the maker's when remoteId is set, else the user's own.
struct VELMOR_APP_EXPORT Product
{
    std::optional<qint64> id;
    std::optional<QString> remoteId;
    QString name;
    QString reference;
    QString category;
    QString unit = QStringLiteral("pce");
    double price = 0;
    QString currency = QStringLiteral("USD");

    static Product fromMap(const ColumnMap &map); // throws ColumnMapError
    // "id", "remote_id", "name", "reference", "category", "unit", "price", "currency"
    ColumnMap toMap() const;

    bool operator==(const Product &other) const = default;
};

} // namespace velmor
