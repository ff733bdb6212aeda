#pragma once

#include "main.h"
#include "models_site.h"
#include "ui.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmor {

// What the expense dialog edits: one expense's fields as the person sets
// them, the receipt photo picked through `ui`, and what "Enregistrer" makes
// of them. The dialog binds its fields here and closes with `expense`.
class VELMOR_APP_EXPORT ExpenseForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    // The expense (an Expense); setting it fills the fields.
    Q_PROPERTY(QVariant expense READ expense WRITE setExpense NOTIFY expenseChanged)
    Q_PROPERTY(QString title READ title NOTIFY expenseChanged)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(int categoryIndex MEMBER m_categoryIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY fieldsChanged)
    // Why the amount cannot be read, shown under its field; empty when it can.
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime date MEMBER m_date NOTIFY fieldsChanged)
    // Base64 of the receipt's file, empty when none; the address shows it.
    Q_PROPERTY(QString photo READ photo NOTIFY photoChanged)
    Q_PROPERTY(QString photoAddress READ photoAddress NOTIFY photoChanged)

public:
    explicit ExpenseForm(QObject *parent = nullptr);

    // The seven categories, "Matériel" (a new expense's) first, "Divers" last.
    static QStringList categories();
    // The amount as its field first shows it: "1234,50", empty for 0.
    static QString amountText(double amount);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    QVariant expense() const { return QVariant::fromValue(m_expense); }
    void setExpense(const QVariant &expense);
    const Expense &record() const { return m_expense; }
    void setRecord(const Expense &expense);
    QString title() const;
    QString photo() const { return m_photo; }
    QString photoAddress() const;

    // The file dialog for one picture; a file over maxSitePhotoBytes is refused
    // with a message and the previous photo stays. The bytes are kept as they
    // are: no resizing, no re-encoding.
    QCoro::Task<> pickPhoto();
    Q_INVOKABLE void pickPhotoClicked() { pickPhoto(); }
    Q_INVOKABLE void clearPhoto();
    QString amountError() const;
    // Writes the fields into the expense: the category, the trimmed
    // description, the amount as typed (0 when empty), the date and the
    // photo. False, with nothing written, while the amount cannot be read.
    Q_INVOKABLE bool accept();

signals:
    void uiChanged();
    void expenseChanged();
    void fieldsChanged();
    void photoChanged();

private:
    QPointer<Ui> m_ui;
    Expense m_expense;
    int m_categoryIndex = 0;
    QString m_description;
    QString m_amount;
    QDateTime m_date;
    QString m_photo;
};

} // namespace velmor
