#pragma once

#include "main.h"
#include "models.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// What the article dialog edits: the fields of one own article as the person
// types them, and what "Enregistrer" makes of them. The dialog binds its
// fields to these properties and closes with `product` once accept() agrees.
class VELMOR_APP_EXPORT ProductForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The article (a Product); setting it fills the fields.
    Q_PROPERTY(QVariant product READ product WRITE setProduct NOTIFY productChanged)
    // The categories the category field offers.
    Q_PROPERTY(QStringList categories MEMBER m_categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString title READ title NOTIFY productChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    // "Désignation obligatoire" once a save was refused for a blank
    // designation, until one is typed.
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldsChanged)
    Q_PROPERTY(QString reference MEMBER m_reference NOTIFY fieldsChanged)
    Q_PROPERTY(QString category MEMBER m_category NOTIFY fieldsChanged)
    Q_PROPERTY(QString price MEMBER m_price NOTIFY fieldsChanged)
    // Why the price cannot be read, shown under its field; empty when it can.
    Q_PROPERTY(QString priceError READ priceError NOTIFY fieldsChanged)
    Q_PROPERTY(QString unit MEMBER m_unit NOTIFY fieldsChanged)
    // What the category field offers for the text it asks about.
    Q_PROPERTY(QString offerQuery MEMBER m_offerQuery NOTIFY offersChanged)
    Q_PROPERTY(QStringList categoryOffers READ categoryOffers NOTIFY offersChanged)
    // The codes of the currency table, in its order, and the one shown.
    Q_PROPERTY(QStringList currencyCodes READ currencyCodes CONSTANT)
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY currencyChanged)

public:
    explicit ProductForm(QObject *parent = nullptr);

    // The price as its field first shows it: empty for 0, otherwise its
    // shortest decimal text with at least one decimal ("12,0", "12,5").
    static QString priceText(double price);

    QVariant product() const;
    void setProduct(const QVariant &product);
    const Product &article() const { return m_product; }
    void setArticle(const Product &product);
    QString title() const;
    static QStringList currencyCodes();
    int currencyIndex() const;
    QString priceError() const;

    // The categories that hold `typed`, letter case and accents aside, in their order.
    Q_INVOKABLE QStringList offers(const QString &typed) const;
    QStringList categoryOffers() const { return offers(m_offerQuery); }
    Q_INVOKABLE void chooseCurrency(int index);
    // Writes the fields into the article: texts trimmed, "pce" for a blank
    // unit, the price read as typed. False, with nothing written, while the
    // designation is blank or the price cannot be read.
    Q_INVOKABLE bool accept();
    QString nameError() const;

signals:
    void productChanged();
    void categoriesChanged();
    void fieldsChanged();
    void currencyChanged();
    void offersChanged();

private:
    Product m_product;
    QStringList m_categories;
    QString m_offerQuery;
    QString m_name;
    bool m_saveAsked = false; // accept() was called
    QString m_reference;
    QString m_category;
    QString m_price;
    QString m_unit;
    // Kept as it is, also outside the table, until a code is chosen.
    QString m_currency;
};

} // namespace velmor
