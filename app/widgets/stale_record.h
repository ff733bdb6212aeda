#pragma once

#include "main.h"
#include "ui.h"

#include <QString>
#include <qcorotask.h>

#include <optional>

namespace velmor {

// What the person does with what they typed when their save was refused
// because another workstation saved the same record meanwhile: read the
// record again as it is now stored (their changes are dropped), or keep their
// version as a new record beside it.
enum class StaleChoice { reload, saveAsCopy };

// Asks it under `refusal` ("Ce devis a été modifié sur un autre poste.");
// none when the sheet is dismissed, and what was typed stays on screen.
VELMOR_APP_EXPORT QCoro::Task<std::optional<StaleChoice>> askAboutStaleRecord(Ui &ui,
                                                                              QString refusal);

} // namespace velmor
