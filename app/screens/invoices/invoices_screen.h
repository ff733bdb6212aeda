#pragma once

#include "invoice_db.h"
#include "invoice_list_model.h"
#include "main.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

namespace velmor {

// The invoice list: what is still owed per currency (and how much of it is
// late) above the invoices of the chosen filter ("Toutes", "À encaisser",
// "En retard", "Payées"), newest first, searched as the person types and read
// a page at a time as the person scrolls; the way into the invoice editor for
// a new invoice or a stored one. The list and the sums are read again when
// the editor closes.
class VELMOR_APP_EXPORT InvoicesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(velmor::InvoiceListModel *invoices READ invoices CONSTANT)
    // False until a first list has arrived, and again after a failed query.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    // The chips after "Toutes", in order, and the one chosen ("" for "Toutes").
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QString filterLabel READ filterLabel NOTIFY filterChanged)
    // What the list says when it is empty: for the filter chosen, or that
    // nothing matches the search.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    // False until the first sums have arrived: the page then shows a
    // placeholder. A reload keeps the sums shown until the new ones arrive
    // (they do not depend on the search or the chip).
    Q_PROPERTY(bool receivablesReady READ receivablesReady NOTIFY receivablesChanged)
    // One entry per currency: {owed: "1 276,00 USD", late: "dont 300,00 USD
    // en retard" or "" when nothing is late}.
    Q_PROPERTY(QVariantList receivables READ receivables NOTIFY receivablesChanged)

public:
    explicit InvoicesController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    QString search() const { return m_search; }
    // The text exactly as typed; every change reloads the list.
    void setSearch(const QString &search);
    InvoiceListModel *invoices() { return &m_invoices; }
    bool isReady() const { return m_invoices.isReady(); }
    InvoiceFilter filter() const { return m_filter; }
    // Reloads the list when it changes.
    void setFilter(InvoiceFilter filter);
    QStringList filterLabels() const;
    QString filterLabel() const;
    QString emptyText() const;
    bool receivablesReady() const { return m_receivablesReady; }
    QVariantList receivables() const;

    // Reads the list again from its first page, and the sums on a worker
    // (only the latest read's are shown; sums that cannot be read leave
    // what is shown until the next reload).
    Q_INVOKABLE void reload();

    // Opens the editor (a new blank invoice without an id) and reloads the
    // list and the sums once it is closed.
    QCoro::Task<> open(std::optional<qint64> id = {});

    // Gestures of the view.
    // A chip: its label, "" or "Toutes" for every invoice.
    Q_INVOKABLE void chooseFilter(const QString &label);
    Q_INVOKABLE void newInvoiceClicked();
    Q_INVOKABLE void rowClicked(int row);
    Q_INVOKABLE void exportClicked() { exportForAccountant(); }

    // Asks for a period (this month, last month, this year, last year) and
    // where to save, then writes the invoices, credit notes and payments of
    // the period as CSV on a worker; the outcome is told.
    QCoro::Task<> exportForAccountant();

signals:
    void uiChanged();
    void searchChanged();
    void readyChanged();
    void filterChanged();
    void emptyTextChanged();
    void receivablesChanged();

private:
    QCoro::Task<> readReceivables();

    QPointer<Ui> m_ui;
    QString m_search;
    InvoiceFilter m_filter = InvoiceFilter::all;
    InvoiceListModel m_invoices;
    QList<Receivable> m_receivables;
    bool m_receivablesReady = false;
    int m_receivableReads = 0;
};

} // namespace velmor
