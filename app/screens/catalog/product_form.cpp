/*
 * Holds the typed fields of one article apart from the article itself, so that the person can type
 * freely and only an accepted save changes the Product. setArticle() spreads the article over the
 * fields, and accept() checks them and writes them back. Category offers and the currency index
 * are worked out anew at each read.
 */
#include "product_form.h"

#include "currencies.h"
#include "format.h"
#include "text_fold.h"

#include <algorithm>

namespace velmor {

ProductForm::ProductForm(QObject *parent)
    : QObject(parent)
{
    // categoryOffers is announced by offersChanged alone, yet it is drawn from the categories as
    // well.
    connect(this, &ProductForm::categoriesChanged, this, &ProductForm::offersChanged);
}

QString ProductForm::priceText(double price)
{
    if (price == 0)
        return {};
    QString text = qty(price);
    if (!text.contains(QLatin1Char(',')))
        text += QStringLiteral(",0");
    return text;
}

QVariant ProductForm::product() const
{
    return QVariant::fromValue(m_product);
}

void ProductForm::setProduct(const QVariant &product)
{
    setArticle(product.value<Product>());
}

void ProductForm::setArticle(const Product &product)
{
    // The whole article is kept, so what has no field here, such as its id, survives until
    // accept().
    m_product = product;
    m_name = product.name;
    m_reference = product.reference;
    m_category = product.category;
    m_price = priceText(product.price);
    m_unit = product.unit;
    m_currency = product.currency;
    emit productChanged();
    emit fieldsChanged();
    emit currencyChanged();
}

QString ProductForm::title() const
{
    return m_product.id ? QStringLiteral("Modifier l'article") : QStringLiteral("Nouvel article");
}

QStringList ProductForm::currencyCodes()
{
    QStringList codes;
    for (const Currency &currency : currencies())
        codes << currency.code;
    return codes;
}

int ProductForm::currencyIndex() const
{
    // A code outside the table shows as USD, the table's first entry.
    return std::max(0, int(currencyCodes().indexOf(m_currency)));
}

QStringList ProductForm::offers(const QString &typed) const
{
    return textsHolding(m_categories, typed);
}

void ProductForm::chooseCurrency(int index)
{
    // An index outside the table, such as -1, falls back on the code already held.
    m_currency = currencyCodes().value(index, m_currency);
    emit currencyChanged();
}

QString ProductForm::priceError() const
{
    return numberError(m_price);
}

QString ProductForm::nameError() const
{
    return m_saveAsked && m_name.trimmed().isEmpty() ? QStringLiteral("Désignation obligatoire")
                                                     : QString();
}

bool ProductForm::accept()
{
    // Set before the signal, because nameError() stays empty until it is true.
    m_saveAsked = true;
    const QString name = m_name.trimmed();
    const std::optional<double> price = parseNum(m_price);
    // Both checks come before the first write, so a refusal leaves m_product as it was.
    if (name.isEmpty() || !price) {
        emit fieldsChanged(); // the name or the price is marked
        return false;
    }
    const QString unit = m_unit.trimmed();
    m_product.name = name;
    m_product.reference = m_reference.trimmed();
    m_product.category = m_category.trimmed();
    m_product.unit = unit.isEmpty() ? QStringLiteral("pce") : unit;
    m_product.price = *price;
    m_product.currency = m_currency;
    emit productChanged();
    return true;
}

} // namespace velmor
