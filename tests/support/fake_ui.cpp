/*
 * Plays the person in front of the program without showing anything. Each call first records what
 * it was given, then takes the next answer from the matching queue, or the dismissed one when the
 * queue is empty. The answers are ready at once, so an awaiting controller has no real dialog to
 * wait for.
 */
#include "fake_ui.h"

#include <stdexcept>

namespace velmor::test {

void FakeUi::toast(const QString &message)
{
    toasts << message;
}

QCoro::Task<bool> FakeUi::confirm(const QString &message, const QString &ok)
{
    confirmations << message;
    confirmButtons << ok;
    co_return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

QCoro::Task<std::optional<int>> FakeUi::choose(const QList<SheetOption> &options, const QString &)
{
    sheets << options;
    co_return chooseAnswers.isEmpty() ? std::nullopt : chooseAnswers.dequeue();
}

QCoro::Task<QVariant> FakeUi::open(const QString &component, const QVariantMap &properties)
{
    opened << Opened {component, properties};
    // The hook runs before the queue is looked up: it may still add the answer to this very
    // dialog, and no reference into the hash is held while it does.
    if (whileOpen)
        whileOpen(component);
    auto &answers = openAnswers[component];
    co_return answers.isEmpty() ? QVariant() : answers.dequeue();
}

QCoro::Task<QList<PickedFile>> FakeUi::pickFiles(const FileFilter &filter, bool)
{
    fileRequests << filter;
    co_return fileAnswers.isEmpty() ? QList<PickedFile>() : fileAnswers.dequeue();
}

QCoro::Task<QString> FakeUi::pickFilePath(const FileFilter &filter)
{
    fileRequests << filter;
    co_return pathAnswers.isEmpty() ? QString() : pathAnswers.dequeue();
}

QCoro::Task<QString> FakeUi::pickSavePath(const QString &suggestedName, const FileFilter &)
{
    suggestedNames << suggestedName;
    co_return savePathAnswers.isEmpty() ? QString() : savePathAnswers.dequeue();
}

bool FakeUi::openLink(const QUrl &url)
{
    links << url;
    return linkAnswer;
}

QCoro::Task<> FakeUi::preview(const QString &title, const QByteArray &pdf, const QString &fileName)
{
    previews << Document {title, pdf, fileName};
    co_return;
}

QCoro::Task<> FakeUi::share(const QByteArray &bytes, const QString &fileName)
{
    // In a coroutine the exception is kept in the task and reaches the caller when it awaits. A
    // failed share is not recorded in `shares`.
    if (!shareError.isEmpty())
        throw std::runtime_error(shareError.toStdString());
    shares << Document {QString(), bytes, fileName};
    co_return;
}

} // namespace velmor::test
