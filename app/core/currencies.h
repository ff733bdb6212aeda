#pragma once

#include "main.h"

#include <QList>
#include <QString>

namespace velmor {

// Amounts are always written with the ISO code after them, never a symbol.
struct VELMOR_APP_EXPORT Currency
{
    QString code;
    QString name;
    int decimals = 2;

    // How currency pickers show the entry: "USD – Dollar américain".
    QString label() const;

    bool operator==(const Currency &other) const = default;
};

// The 35 currencies the program offers, in the order of every currency list.
// USD, the first, is the reference of the exchange rates.
VELMOR_APP_EXPORT const QList<Currency> &currencies();

// The entry whose code equals `code` exactly (case matters); for any other
// code an entry named after the code itself, with 2 decimals.
VELMOR_APP_EXPORT Currency currencyOf(const QString &code);

} // namespace velmor
