#pragma once

#include "client_list_model.h"
#include "main.h"
#include "models.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <functional>

namespace velmor {

// The client list: the stored clients by name, searched on the name or the
// phone as the person types and read a page at a time; clients are made and
// changed in the client dialog and deleted after a question. A quote keeps its
// own copy of its client, so nothing done here changes a quote.
class VELMOR_APP_EXPORT ClientsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(velmor::ClientListModel *clients READ clients CONSTANT)
    // False until a first list has arrived, and again after a failed query.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    explicit ClientsController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    QString search() const { return m_search; }
    // The text exactly as typed; every change reloads the list.
    void setSearch(const QString &search);
    ClientListModel *clients() { return &m_clients; }
    bool isReady() const { return m_clients.isReady(); }

    // Reads the list again, from its first page, with the current search.
    Q_INVOKABLE void reload();

    // The client dialog on `client` as it is stored now (a new one when it
    // has no id); stores what it closes with, unless the name is blank. A
    // client changed meanwhile elsewhere is not overwritten: the person
    // chooses to see the stored version or to keep theirs as a new client.
    QCoro::Task<> edit(Client client);
    // Deletes `client` once the person confirms.
    QCoro::Task<> remove(Client client);

    // Gestures of the view.
    Q_INVOKABLE void newClientClicked();
    Q_INVOKABLE void rowClicked(int row);
    Q_INVOKABLE void deleteClicked(int row);

signals:
    void uiChanged();
    void searchChanged();
    void readyChanged();
    // The client dialog or the question has closed: the person is back on
    // the list.
    void dialogClosed();

private:
    // Runs `change` on the store and reloads the list; a refusal is shown
    // with the store's reason and changes nothing. Whether it was stored.
    bool store(const std::function<void()> &change);

    QPointer<Ui> m_ui;
    QString m_search;
    ClientListModel m_clients;
};

} // namespace velmor
