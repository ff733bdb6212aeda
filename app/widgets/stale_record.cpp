#include "stale_record.h"

namespace velmor {

QCoro::Task<std::optional<StaleChoice>> askAboutStaleRecord(Ui &ui, QString refusal)
{
    // Named first: GCC 12 cannot build a braced list inside a co_await.
    const QList<SheetOption> options = {
        {QStringLiteral("Recharger la version enregistrée (mes changements sont perdus)"),
         QStringLiteral("refresh")},
        {QStringLiteral("Enregistrer ma version comme copie"), QStringLiteral("content_copy")},
    };
    const std::optional<int> chosen = co_await ui.choose(options, refusal);
    if (!chosen)
        co_return std::nullopt;
    co_return *chosen == 0 ? StaleChoice::reload : StaleChoice::saveAsCopy;
}

} // namespace velmor
