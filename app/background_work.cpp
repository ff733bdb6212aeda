#include "background_work.h"

#include "ui.h"

#include <QPointer>

namespace velmor {

BackgroundWork::BackgroundWork(QList<Step> steps, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
{
}

void BackgroundWork::start()
{
    if (m_started)
        return;
    m_started = true;
    run();
}

bool BackgroundWork::isStarted() const
{
    return m_started;
}

bool BackgroundWork::isFinished() const
{
    return m_finished;
}

QCoro::Task<> BackgroundWork::run()
{
    // The steps are copied: the object may go away while a step is awaited.
    const QList<Step> steps = m_steps;
    QPointer<BackgroundWork> self(this);
    for (const Step &step : steps) {
        co_await step();
        if (!self)
            co_return;
    }
    m_finished = true;
    emit finished();
}

QList<BackgroundWork::Step> shellBackgroundSteps(Ui &)
{
    // The catalogue download and then the update check (with its dialog) take
    // their places here, in that order, as their services arrive.
    return {};
}

} // namespace velmor
