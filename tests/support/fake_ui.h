#pragma once

#include "ui.h"

#include <QHash>
#include <QQueue>

#include <functional>

namespace velmor::test {

// A scripted Ui: records what a controller says and answers its questions from
// queues filled by the test. An unscripted question gets the "dismissed" answer
// (no, nothing chosen, nothing returned, no files).
class FakeUi : public Ui
{
    Q_OBJECT
public:
    struct Opened
    {
        QString component;
        QVariantMap properties;
    };
    struct Document
    {
        QString title; // empty for a share
        QByteArray bytes;
        QString fileName;
    };

    // Answers, consumed in order.
    QQueue<bool> confirmAnswers;
    QQueue<std::optional<int>> chooseAnswers;
    QHash<QString, QQueue<QVariant>> openAnswers; // by component name
    QQueue<QList<PickedFile>> fileAnswers;
    QQueue<QString> pathAnswers; // pickFilePath
    QQueue<QString> savePathAnswers; // pickSavePath
    bool linkAnswer = true;
    // Runs as a dialog opens, before it answers: what happens meanwhile
    // (another workstation's save, say).
    std::function<void(const QString &component)> whileOpen;
    QString shareError; // when set, share() throws it

    // What the controller did.
    QStringList toasts;
    QStringList confirmations; // message texts
    QStringList confirmButtons; // the `ok` labels
    QList<QList<SheetOption>> sheets;
    QList<Opened> opened;
    QList<FileFilter> fileRequests; // pickFiles and pickFilePath
    QStringList suggestedNames; // pickSavePath
    QList<QUrl> links;
    QList<Document> previews;
    QList<Document> shares;

    using Ui::Ui;

    void toast(const QString &message) override;
    QCoro::Task<bool> confirm(const QString &message, const QString &ok) override;
    QCoro::Task<std::optional<int>> choose(const QList<SheetOption> &options,
                                           const QString &title) override;
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override;
    QCoro::Task<QList<PickedFile>> pickFiles(const FileFilter &filter, bool multiple) override;
    QCoro::Task<QString> pickFilePath(const FileFilter &filter) override;
    QCoro::Task<QString> pickSavePath(const QString &suggestedName,
                                      const FileFilter &filter) override;
    bool openLink(const QUrl &url) override;
    QCoro::Task<> preview(const QString &title, const QByteArray &pdf,
                          const QString &fileName) override;
    QCoro::Task<> share(const QByteArray &bytes, const QString &fileName) override;
};

} // namespace velmor::test
