/*
 * Runs an editor's save and, when it is refused as stale, asks whether to reload the stored record
 * or keep the typed one. saveEdited() catches the refusal and calls offerStaleChoice(), which
 * queues settle() on the event loop; settle() shows the sheet and runs one of the two callbacks.
 */
#include "stale_record.h"

#include <QPointer>
#include <qcorotask.h>

namespace velmor {

namespace {

// The parameters are copies because the coroutine goes on after the queued lambda, with its
// captures, is gone.
QCoro::Task<> settle(QPointer<Ui> ui, QPointer<QObject> owner, QString refusal,
                     std::function<void()> reload, SheetOption keep, std::function<void()> keepMine)
{
    if (!ui)
        co_return;
    // Named first: GCC 12 cannot build a braced list inside a co_await.
    const QList<SheetOption> options = {
        {QStringLiteral("Recharger la version enregistrée (mes changements sont perdus)"),
         QStringLiteral("refresh")},
        keep,
    };
    const std::optional<int> chosen = co_await ui->choose(options, refusal);
    if (!owner || !chosen)
        co_return;
    if (*chosen == 0)
        reload();
    else
        keepMine();
}

} // namespace

void offerStaleChoice(Ui &ui, QObject &owner, const QString &refusal, std::function<void()> reload,
                      std::function<void()> saveAsCopy)
{
    offerStaleChoice(
        ui, owner, refusal, std::move(reload),
        {QStringLiteral("Enregistrer ma version comme copie"), QStringLiteral("content_copy")},
        std::move(saveAsCopy));
}

void offerStaleChoice(Ui &ui, QObject &owner, const QString &refusal, std::function<void()> reload,
                      const SheetOption &keep, std::function<void()> keepMine)
{
    // With `owner` as context, Qt drops the queued call if it is destroyed first; the QPointer
    // covers the time the sheet is open.
    QMetaObject::invokeMethod(
        &owner,
        [ui = QPointer<Ui>(&ui), owner = QPointer<QObject>(&owner), refusal,
         reload = std::move(reload), keep,
         keepMine = std::move(keepMine)] { settle(ui, owner, refusal, reload, keep, keepMine); },
        Qt::QueuedConnection);
}

bool saveEdited(Ui &ui, QObject &owner, const std::function<void()> &save,
                std::function<void()> reopen, std::function<void()> saveAsCopy)
{
    try {
        save();
        return true;
    } catch (const StaleRecord &stale) {
        offerStaleChoice(ui, owner, stale.sqliteText(), std::move(reopen), std::move(saveAsCopy));
    } catch (const std::exception &error) {
        ui.toast(refusalReason(error));
    }
    // After a stale refusal this is reached before the person has answered, since the question is
    // only queued.
    return false;
}

} // namespace velmor
