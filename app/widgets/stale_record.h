#pragma once

#include "main.h"
#include "ui.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmor {

// What an editor offers when its save was refused because another workstation
// saved the same record meanwhile (`refusal`, e.g. "Ce devis a été modifié sur
// un autre poste."): read the record again as it is now stored, dropping the
// changes (`reload`), or keep the person's version as a new record beside it
// (`saveAsCopy`). Asked from the event loop, once the refusal is told;
// nothing happens when the question is dismissed (what was typed stays on
// screen) or when `owner`, the editor, is gone meanwhile.
VELMOR_APP_EXPORT void offerStaleChoice(Ui &ui, QObject &owner, const QString &refusal,
                                        std::function<void()> reload,
                                        std::function<void()> saveAsCopy);
// The same with the person's version kept as `keep` offers it (the settings
// keep it by storing it over the other workstation's).
VELMOR_APP_EXPORT void offerStaleChoice(Ui &ui, QObject &owner, const QString &refusal,
                                        std::function<void()> reload, const SheetOption &keep,
                                        std::function<void()> keepMine);

} // namespace velmor
