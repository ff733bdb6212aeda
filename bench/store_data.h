#pragma once

#include "store_address.h"

#include <QString>

namespace velmor::bench {

// How much a well-used file holds.
struct StoreSize
{
    int clients = 500;
    int quotes = 10000;
    int linesPerQuote = 10;
    int products = 20000;
    int sites = 2000;
    int expensesPerSite = 20;
    int tasksPerSite = 10;
    int reportsPerSite = 3;
};

// Opens the store on a new velmor.db in `folder` (made when missing), loads the
// settings and fills the file with a realistic, always identical data set, a
// hundredth of `size` in quick mode. The store stays open.
// About one client in twenty is a Dupont, so searches find a fair share.
void fillStore(const QString &folder, const StoreSize &size = {});
// The same in the store at `address`, a file or an emptied server database.
void fillStore(const StoreAddress &address, const StoreSize &size = {});

} // namespace velmor::bench
