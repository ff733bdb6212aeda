#pragma once

#include "invoice_db.h"
#include "main.h"
#include "paged_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace velmor {

// The rows of the invoice list: the invoices of one filter that match the
// search, newest first, each with what was credited and paid on it, read a
// page at a time as the person scrolls. The texts are made when a row is
// drawn, the status as of Clock::now().
class VELMOR_APP_EXPORT InvoiceListModel : public PagedRowsModel<InvoiceAccount>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by InvoicesController")

public:
    enum Role {
        NumberRole = Qt::UserRole + 1, // "Brouillon" for a draft
        ClientRole,
        DateRole,
        TotalRole,
        RemainingRole, // "Reste 776,00 USD"; empty when nothing is owed
        StatusRole, // invoiceStatusName, which the view colours
        StatusLabelRole,
    };

    using PagedRowsModel::PagedRowsModel;

    // Reads the first page of the invoices of `filter` that match `search`
    // (all of them when empty), searched as the store searches them.
    void load(const QString &search, InvoiceFilter filter);
    const InvoiceAccount &accountAt(int row) const { return rowAt(row); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<InvoiceAccount> fetchAfter(const InvoiceAccount *last, int limit) override;

private:
    QString m_search;
    InvoiceFilter m_filter = InvoiceFilter::all;
};

// The name a view colours a status by: "draft", "issued", "partlyPaid",
// "paid", "late", "cancelled" (Theme.invoiceStatusColor).
VELMOR_APP_EXPORT QString invoiceStatusName(InvoiceStatus status);

} // namespace velmor
