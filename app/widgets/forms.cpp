/*
 * Turns dates, categories, products and counts into the text that forms and lists show. Free
 * functions do most of the work, and the Forms methods mainly pass their arguments on to them for
 * QML. The categories are the fixed defaults plus those found in the store or in a list of
 * products, and productRoleData() takes its subtitle from subtitleOf().
 */
#include "forms.h"

#include "clock.h"
#include "db.h"
#include "format.h"

namespace velmor {

QString fmtDateOrDash(const std::optional<QDateTime> &date)
{
    // An optional that holds an invalid date gives the dash too.
    return date && date->isValid() ? fmtDate(*date) : QStringLiteral("—");
}

QStringList defaultCategories()
{
    return {
        QStringLiteral("Électricité"),
        QStringLiteral("Électronique"),
        QStringLiteral("Domotique"),
        QStringLiteral("Vidéosurveillance"),
        QStringLiteral("Sécurité incendie"),
        QStringLiteral("EPI"),
        QStringLiteral("Énergie solaire"),
        QStringLiteral("Informatique et réseaux"),
        QStringLiteral("Climatisation et froid"),
        QStringLiteral("Plomberie"),
        QStringLiteral("Construction et BTP"),
        QStringLiteral("Menuiserie"),
        QStringLiteral("Peinture et finitions"),
        QStringLiteral("Services"),
        QStringLiteral("Divers"),
    };
}

QStringList allCategories()
{
    return allCategories(AppDb::productCategories(AppDb::instance()));
}

QStringList allCategories(const QStringList &found)
{
    QStringList categories = defaultCategories();
    for (const QString &stored : found) {
        const QString category = stored.trimmed();
        // Checked against the growing list, so a repeated category goes in once. Letter case
        // counts: " EPI " is trimmed and dropped as a default, while "epi" is added.
        if (!category.isEmpty() && !categories.contains(category))
            categories << category;
    }
    return categories;
}

QStringList allCategories(const QList<Product> &products)
{
    QStringList found;
    found.reserve(products.size());
    for (const Product &product : products)
        found << product.category;
    return allCategories(found);
}

QString subtitleOf(const Product &product)
{
    QStringList parts;
    for (const QString &part : {product.reference, product.category}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

QString unitPriceOf(const Product &product)
{
    return money(product.price, product.currency) + QLatin1Char('/') + product.unit;
}

QString emptyListText(const QString &none, const QString &thing, const QString &search,
                      bool feminine)
{
    if (search.isEmpty())
        return none;
    const QString text = feminine ? QStringLiteral("Aucune %1 ne correspond à « %2 ».")
                                  : QStringLiteral("Aucun %1 ne correspond à « %2 ».");
    // Both values go in at one pass, so a search typed as "%1" is shown as it is and not replaced
    // by `thing`.
    return text.arg(thing, search);
}

QString Forms::fmtDateOrDash(const QVariant &date) const
{
    if (!date.isValid() || date.isNull())
        return velmor::fmtDateOrDash(std::nullopt);
    // A value that does not convert gives an invalid QDateTime, which ends as the dash.
    return velmor::fmtDateOrDash(date.toDateTime());
}

QStringList Forms::allCategories() const
{
    // The qualified name matters: a plain allCategories() would find this method and call itself
    // without end.
    return velmor::allCategories();
}

QString Forms::emptyListText(const QString &none, const QString &thing, const QString &search,
                             bool feminine) const
{
    return velmor::emptyListText(none, thing, search, feminine);
}

QDateTime Forms::today() const
{
    // startOfDay() gives the first moment that exists that day, later than 00:00 where a clock
    // change skips midnight.
    return Clock::now().date().startOfDay();
}

QString Forms::counted(qint64 n, const QString &singular, const QString &plural) const
{
    return velmor::counted(n, singular, plural);
}

QVariant productRoleData(const Product &product, int role, const QString &price)
{
    switch (role) {
    case ProductNameRole:
        return product.name;
    case ProductSubtitleRole:
        return subtitleOf(product);
    case ProductPriceRole:
        return price;
    case ProductMakerRole:
        // Having a remote id is what marks a product as the maker's.
        return product.remoteId.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> productRoleNames()
{
    return {{ProductNameRole, "name"},
            {ProductSubtitleRole, "subtitle"},
            {ProductPriceRole, "price"},
            {ProductMakerRole, "maker"}};
}

} // namespace velmor
