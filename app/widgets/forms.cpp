#include "forms.h"

#include "clock.h"
#include "db.h"
#include "format.h"

namespace velmor {

QString fmtDateOrDash(const std::optional<QDateTime> &date)
{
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
    return allCategories(AppDb::instance().products());
}

QStringList allCategories(const QList<Product> &products)
{
    QStringList categories = defaultCategories();
    for (const Product &product : products) {
        const QString category = product.category.trimmed();
        if (!category.isEmpty() && !categories.contains(category))
            categories << category;
    }
    return categories;
}

QString Forms::fmtDateOrDash(const QVariant &date) const
{
    if (!date.isValid() || date.isNull())
        return velmor::fmtDateOrDash(std::nullopt);
    return velmor::fmtDateOrDash(date.toDateTime());
}

QStringList Forms::allCategories() const
{
    return velmor::allCategories();
}

QDateTime Forms::today() const
{
    return Clock::now().date().startOfDay();
}

} // namespace velmor
