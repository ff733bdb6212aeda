#pragma once

#include "main.h"
#include "models_invoice.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// What the payment dialog edits: the day, the amount in the invoice's
// currency, the method and a reference. The dialog closes with `payment`.
class VELMOR_APP_EXPORT PaymentForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The payment (a Payment); setting it fills the fields, its amount
    // written with the decimals of `currency`.
    Q_PROPERTY(QVariant payment READ payment WRITE setPayment NOTIFY paymentChanged)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY paymentChanged)
    Q_PROPERTY(QStringList methods READ methods CONSTANT)
    Q_PROPERTY(int methodIndex MEMBER m_methodIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime date MEMBER m_date NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY fieldsChanged)
    // Why the amount cannot be taken, shown under its field; empty when it can.
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)
    Q_PROPERTY(QString reference MEMBER m_reference NOTIFY fieldsChanged)

public:
    using QObject::QObject;

    // "Espèces", "Virement", "Mobile money", "Chèque", "Carte".
    static QStringList methods();

    QVariant payment() const { return QVariant::fromValue(m_payment); }
    void setPayment(const QVariant &payment);
    QString currency() const { return m_currency; }
    void setCurrency(const QString &currency);
    const Payment &record() const { return m_payment; }
    QString amountError() const;
    // Writes the fields into the payment; false, with nothing written, while
    // the amount cannot be read or is not above 0.
    Q_INVOKABLE bool accept();

signals:
    void paymentChanged();
    void fieldsChanged();

private:
    Payment m_payment;
    QString m_currency = QStringLiteral("USD");
    int m_methodIndex = 0;
    QDateTime m_date;
    QString m_amount;
    QString m_reference;
};

// What the credit note dialog edits: the amount taken back (at most what
// the invoice still bills), its reason, and how what it leaves paid beyond
// what is owed is refunded. The dialog closes with `note` ({amount, reason,
// method}, the method as stored).
class VELMOR_APP_EXPORT CreditNoteForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currency MEMBER m_currency NOTIFY fieldsChanged)
    // What the invoice still bills, and what was paid on it.
    Q_PROPERTY(double creditable MEMBER m_creditable NOTIFY fieldsChanged)
    Q_PROPERTY(double paid MEMBER m_paid NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY fieldsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)
    Q_PROPERTY(QString reason MEMBER m_reason NOTIFY fieldsChanged)
    Q_PROPERTY(QString reasonError READ reasonError NOTIFY fieldsChanged)
    // "Remboursement au client : 100,00 USD" when the amount leaves paid
    // beyond what is owed; empty otherwise.
    Q_PROPERTY(QString refundText READ refundText NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList methods READ methods CONSTANT)
    Q_PROPERTY(int methodIndex MEMBER m_methodIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap note READ note NOTIFY fieldsChanged)

public:
    using QObject::QObject;

    static QStringList methods() { return PaymentForm::methods(); }
    QString amountError() const;
    QString reasonError() const;
    QString refundText() const;
    QVariantMap note() const;
    // True when the amount is a number above 0 and a reason is given; the
    // errors are shown from then on.
    Q_INVOKABLE bool accept();

signals:
    void fieldsChanged();

private:
    QString m_currency = QStringLiteral("USD");
    double m_creditable = 0;
    double m_paid = 0;
    QString m_amount;
    QString m_reason;
    int m_methodIndex = 0;
    bool m_checked = false;
};

// What the deposit dialog edits: a percentage of the quote's total or an
// amount in its currency, taxes included, of at most what is left to bill of
// the quote. The dialog closes with `deposit` ({mode, value}, the mode as
// stored: "percent" or "amount").
class VELMOR_APP_EXPORT DepositForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currency MEMBER m_currency NOTIFY fieldsChanged)
    Q_PROPERTY(double quoteTotal MEMBER m_quoteTotal NOTIFY fieldsChanged)
    Q_PROPERTY(double leftToBill MEMBER m_leftToBill NOTIFY fieldsChanged)
    // 0: a percentage; 1: an amount.
    Q_PROPERTY(int modeIndex MEMBER m_modeIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QString value MEMBER m_value NOTIFY fieldsChanged)
    Q_PROPERTY(QString valueError READ valueError NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap deposit READ deposit NOTIFY fieldsChanged)

public:
    using QObject::QObject;

    QString valueError() const;
    QVariantMap deposit() const;
    Q_INVOKABLE bool accept();

signals:
    void fieldsChanged();

private:
    QString m_currency = QStringLiteral("USD");
    double m_quoteTotal = 0;
    double m_leftToBill = 0;
    int m_modeIndex = 0;
    QString m_value = QStringLiteral("30");
    bool m_checked = false;
};

// The amount as its field first shows it, with the currency's decimals:
// "1234,50" (USD), "2500960" (CDF); empty for 0.
VELMOR_APP_EXPORT QString amountFieldText(double amount, const QString &currency);
// The error of an amount field that must be above 0: numberError for a text
// that cannot be read, "Montant supérieur à 0" for 0 or less.
VELMOR_APP_EXPORT QString positiveAmountError(const QString &text);

} // namespace velmor
