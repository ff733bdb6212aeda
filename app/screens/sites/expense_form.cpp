#include "expense_form.h"

#include "format.h"
#include "stored_image.h"

namespace velmor {

ExpenseForm::ExpenseForm(QObject *parent)
    : QObject(parent)
{
}

QStringList ExpenseForm::categories()
{
    return {QStringLiteral("Matériel"),       QStringLiteral("Main-d'œuvre"),
            QStringLiteral("Transport"),      QStringLiteral("Location d’engins"),
            QStringLiteral("Sous-traitance"), QStringLiteral("Restauration"),
            QStringLiteral("Divers")};
}

QString ExpenseForm::amountText(double amount)
{
    return amount == 0 ? QString() : number(2, amount).remove(QLatin1Char(' '));
}

void ExpenseForm::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void ExpenseForm::setExpense(const QVariant &expense)
{
    setRecord(expense.value<Expense>());
}

void ExpenseForm::setRecord(const Expense &expense)
{
    m_expense = expense;
    const QStringList known = categories();
    // A category of another list opens as the last one, "Divers".
    m_categoryIndex = known.contains(expense.category) ? int(known.indexOf(expense.category))
                                                       : int(known.size() - 1);
    m_description = expense.description;
    m_amount = amountText(expense.amount);
    m_date = expense.date;
    m_photo = expense.photo;
    emit expenseChanged();
    emit fieldsChanged();
    emit photoChanged();
}

QString ExpenseForm::title() const
{
    return m_expense.id ? QStringLiteral("Modifier la dépense")
                        : QStringLiteral("Nouvelle dépense");
}

QString ExpenseForm::photoAddress() const
{
    return storedImageAddress(m_photo);
}

QCoro::Task<> ExpenseForm::pickPhoto()
{
    QPointer self(this);
    const QList<PickedFile> files = co_await m_ui->pickFiles({{}, true}, false);
    if (!self || files.isEmpty())
        co_return;
    if (files.first().bytes.size() > maxSitePhotoBytes) {
        m_ui->toast(QStringLiteral("Photo trop lourde (4 Mo maximum)."));
        co_return;
    }
    m_photo = QString::fromLatin1(files.first().bytes.toBase64());
    emit photoChanged();
}

void ExpenseForm::clearPhoto()
{
    m_photo.clear();
    emit photoChanged();
}

QString ExpenseForm::amountError() const
{
    return numberError(m_amount);
}

bool ExpenseForm::accept()
{
    const std::optional<double> amount = parseNum(m_amount);
    if (!amount)
        return false;
    m_expense.category = categories().value(m_categoryIndex, QStringLiteral("Divers"));
    m_expense.description = m_description.trimmed();
    m_expense.amount = *amount;
    m_expense.date = m_date;
    m_expense.photo = m_photo;
    emit expenseChanged();
    return true;
}

} // namespace velmor
