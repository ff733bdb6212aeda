#pragma once

#include "models.h"
#include "temp_store.h"

#include <QDateTime>

#include <initializer_list>

namespace velmor::test {

// A fresh store (see TempStore) with the program's clock pinned, for as long
// as the object lives.
class FreshStore
{
public:
    explicit FreshStore(const QDateTime &now = QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    ~FreshStore();
    FreshStore(const FreshStore &) = delete;
    FreshStore &operator=(const FreshStore &) = delete;

private:
    TempStore m_store;
};

// A line of `qty` × `unitPrice`.
QuoteItem line(const QString &designation, double qty, double unitPrice,
               const QString &unit = "pce");

// A stored quote with the given lines (already saved, with its id).
Quote storedQuote(const QString &number, std::initializer_list<QuoteItem> items = {},
                  const QString &clientName = {}, const QString &subject = {});

// `count` quotes without lines, stored at once: numbers DEV-2026-0001 and up
// and clients "Client 1" and up, in the order of their numbers.
void storedQuotes(int count);

// An article of the catalogue, stored; a maker's article when `remoteId` is given.
Product storedProduct(const QString &name, const QString &reference, const QString &category,
                      double price, const QString &currency = "USD",
                      const std::optional<QString> &remoteId = {});

// The stored clients' names, in the list's order.
QStringList storedClientNames();

} // namespace velmor::test
