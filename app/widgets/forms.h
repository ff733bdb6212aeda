#pragma once

#include "main.h"
#include "models.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmor {

// "—" for no date, otherwise DD/MM/YYYY like fmtDate.
VELMOR_APP_EXPORT QString fmtDateOrDash(const std::optional<QDateTime> &date);

// The fifteen categories every catalogue starts with, in their order.
VELMOR_APP_EXPORT QStringList defaultCategories();

// The default categories followed by every other category of the stored
// articles (both kinds), trimmed, each once, in the order of the article list.
VELMOR_APP_EXPORT QStringList allCategories();
// The same for the categories of an article list already read, in its order.
VELMOR_APP_EXPORT QStringList allCategories(const QStringList &found);
VELMOR_APP_EXPORT QStringList allCategories(const QList<Product> &products);

// What an article's row says under its name: the reference and the category,
// leaving out the empty ones, joined by " · ".
VELMOR_APP_EXPORT QString subtitleOf(const Product &product);
// The article's price in its currency for one unit: "12,50 USD/m".
VELMOR_APP_EXPORT QString unitPriceOf(const Product &product);

// What an empty list of `thing`s ("devis", "client"; "facture" is
// `feminine`) says: `none` without a search, and that nothing matches the
// text when a search `search` finds nothing: "Aucun devis ne correspond à
// « evier ».", "Aucune facture ne correspond à « kas »."
VELMOR_APP_EXPORT QString emptyListText(const QString &none, const QString &thing,
                                        const QString &search, bool feminine = false);

// The roles of a list of articles: the catalogue and the editor's
// suggestions draw an article alike (name, subtitle, price, maker's badge).
enum ProductRole {
    ProductNameRole = Qt::UserRole + 1,
    ProductSubtitleRole,
    ProductPriceRole, // the price as the list shows it
    ProductMakerRole, // true for an article of the maker's catalogue
};
// A role's value for `product`, `price` being the price text the list shows.
VELMOR_APP_EXPORT QVariant productRoleData(const Product &product, int role, const QString &price);
VELMOR_APP_EXPORT QHash<int, QByteArray> productRoleNames();

// The form helpers for QML, as the singleton `Forms`.
class VELMOR_APP_EXPORT Forms : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // `date` is a Date, or null/undefined for none.
    Q_INVOKABLE QString fmtDateOrDash(const QVariant &date) const;
    Q_INVOKABLE QStringList allCategories() const;
    Q_INVOKABLE QString emptyListText(const QString &none, const QString &thing,
                                      const QString &search, bool feminine = false) const;
    // Today at local midnight, from the program's clock.
    Q_INVOKABLE QDateTime today() const;
    // A count and its noun, as counted() in format.h: "1 chantier", "2 chantiers".
    Q_INVOKABLE QString counted(qint64 n, const QString &singular, const QString &plural) const;
};

} // namespace velmor
