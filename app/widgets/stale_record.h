#pragma once

#include "db.h"
#include "main.h"
#include "ui.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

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

// For a dialog about to open on `record` of `table`: the record read again
// as it is stored now, which another workstation may have changed, and
// `revision` the revision it is read at (0 for a new record, which has no
// id; see saveEdited). False when it cannot be read, the reason told
// (deleted meanwhile elsewhere, the server away).
template<typename Record>
bool readForEditing(Ui &ui, const QString &table, Record &record, qint64 &revision)
{
    revision = 0;
    if (!record.id)
        return true;
    try {
        Revised<Record> stored = AppDb::instance().revised<Record>(table, *record.id);
        record = std::move(stored.record);
        revision = stored.revision;
        return true;
    } catch (const DbError &error) {
        ui.toast(refusalReason(error));
        return false;
    }
}

// Runs `save`, the save of what a dialog edited at the revision it read the
// record at. Refused because another workstation changed or deleted the
// record meanwhile: offers to open the stored version again (`reopen`) or to
// keep the typed one as a new record (`saveAsCopy`); any other refusal is
// told. Whether it was saved.
VELMOR_APP_EXPORT bool saveEdited(Ui &ui, QObject &owner, const std::function<void()> &save,
                                  std::function<void()> reopen, std::function<void()> saveAsCopy);

} // namespace velmor
