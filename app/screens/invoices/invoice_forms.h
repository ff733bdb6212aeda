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
    // The payment (a Payment); setting it fills the fields.
    Q_PROPERTY(QVariant payment READ payment WRITE setPayment NOTIFY paymentChanged)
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
    int m_methodIndex = 0;
    QDateTime m_date;
    QString m_amount;
    QString m_reference;
};

// What the credit note dialog edits: the amount taken back and its reason.
// The dialog closes with `note` ({amount, reason}).
class VELMOR_APP_EXPORT CreditNoteForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY fieldsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)
    Q_PROPERTY(QString reason MEMBER m_reason NOTIFY fieldsChanged)
    Q_PROPERTY(QString reasonError READ reasonError NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap note READ note NOTIFY fieldsChanged)

public:
    using QObject::QObject;

    QString amountError() const;
    QString reasonError() const;
    QVariantMap note() const;
    // True when the amount is a number above 0 and a reason is given; the
    // errors are shown from then on.
    Q_INVOKABLE bool accept();

signals:
    void fieldsChanged();

private:
    QString m_amount;
    QString m_reason;
    bool m_checked = false;
};

// What the deposit dialog edits: a percentage of the quote's total or an
// amount in its currency. The dialog closes with `deposit` ({mode, value},
// the mode as stored: "percent" or "amount").
class VELMOR_APP_EXPORT DepositForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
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
    int m_modeIndex = 0;
    QString m_value = QStringLiteral("30");
    bool m_checked = false;
};

// The amount as its field first shows it: "1234,50", empty for 0.
VELMOR_APP_EXPORT QString amountFieldText(double amount);
// The error of an amount field that must be above 0: numberError for a text
// that cannot be read, "Montant supérieur à 0" for 0 or less.
VELMOR_APP_EXPORT QString positiveAmountError(const QString &text);

} // namespace velmor
