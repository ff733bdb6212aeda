#pragma once

#include "catalog_import.h"
#include "catalog_list_model.h"
#include "main.h"
#include "models.h"
#include "sync_service.h"
#include "ui.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <functional>

namespace velmor {

// The catalogue: the maker's articles (tab 0, read-only here) and the
// person's own (tab 1), searched and narrowed to a category, read a page at a
// time as the person scrolls; the place where own articles are written,
// changed, deleted and imported from a spreadsheet, and where the maker's
// catalogue is downloaded on request.
class VELMOR_APP_EXPORT CatalogController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::Ui *ui READ ui WRITE setUi NOTIFY uiChanged)
    // The program's catalogue download (AppSync). Whatever it stores, also
    // from a download started elsewhere, shows at once.
    Q_PROPERTY(velmor::SyncService *sync READ syncService WRITE setSyncService NOTIFY syncChanged)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // The category chosen in the bar; "" for every category.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    // When the maker's catalogue was last stored, for the maker's tab.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    // What the view shows in place of an empty list on the current tab, or
    // for the current search.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    Q_PROPERTY(velmor::CatalogListModel *products READ products CONSTANT)
    // False until a first list has arrived, and again after a failed query.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    // A download asked for on this screen runs; one started elsewhere (at
    // start-up) does not count.
    Q_PROPERTY(bool syncing READ isSyncing NOTIFY syncingChanged)
    // What an import does meanwhile ("Lecture de « tarifs.xlsx »…"), while
    // its file is read or its articles stored; "" otherwise.
    Q_PROPERTY(QString importText READ importText NOTIFY importTextChanged)
    Q_PROPERTY(bool importing READ isImporting NOTIFY importTextChanged)

public:
    enum Tab { makerTab = 0, ownTab = 1 };

    explicit CatalogController(QObject *parent = nullptr);

    Ui *ui() const { return m_ui; }
    void setUi(Ui *ui);
    SyncService *syncService() const { return m_sync; }
    void setSyncService(SyncService *sync);
    int tab() const { return m_tab; }
    // Every change reloads the list; the category bar stays as it is.
    void setTab(int tab);
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QStringList categories() const { return m_categories; }
    QString statusLine() const { return m_statusLine; }
    QString emptyText() const;
    CatalogListModel *products() { return &m_products; }
    bool isReady() const { return m_products.isReady(); }
    bool isSyncing() const { return m_syncing; }
    QString importText() const { return m_importText; }
    bool isImporting() const { return !m_importText.isEmpty(); }

    // Reads the status line and the list again, from its first page, and
    // the categories in the background.
    Q_INVOKABLE void reload();

    // Opens the article dialog on `product` as it is stored now and stores
    // it when it is saved; an article changed meanwhile elsewhere is not
    // overwritten (see saveEdited).
    QCoro::Task<> edit(Product product);
    // The dialog on a new own article, on the own tab.
    QCoro::Task<> newArticle();
    // Asks, then deletes the own article.
    QCoro::Task<> remove(Product product);
    // Reads a spreadsheet the person picks and, once confirmed (the question
    // counts the rows read and those left out), stores its articles as own
    // articles and shows them on the own tab. The reading and the storing run
    // on worker threads, told by importText.
    QCoro::Task<> importCatalog();
    // Downloads the maker's catalogue and says how it went.
    QCoro::Task<> syncCatalog();

    // Gestures of the view; those on a maker's article do nothing, and so
    // does the import's while an import runs.
    Q_INVOKABLE void newArticleClicked();
    Q_INVOKABLE void rowClicked(int row);
    Q_INVOKABLE void rowHeld(int row);
    Q_INVOKABLE void importClicked();
    Q_INVOKABLE void syncClicked();

signals:
    void uiChanged();
    void syncChanged();
    void syncingChanged();
    void importTextChanged();
    void tabChanged();
    void searchChanged();
    void emptyTextChanged();
    void categoryChanged();
    void categoriesChanged();
    void statusLineChanged();
    void readyChanged();

private:
    void reloadList();
    // The categories for the bar, read on a worker thread: they need every
    // article, and the first rows need not wait for them.
    QCoro::Task<> readCategories();
    void readStatusLine();
    void setSyncing(bool syncing);
    void setImportText(const QString &text);
    // The articles of the picked file; none, with the reason told, for a
    // file that cannot be read or gives none.
    QCoro::Task<std::optional<CatalogImport::Articles>> readImport(PickedFile file);
    // Stores the articles as own articles and shows them, or tells why not.
    QCoro::Task<> storeImport(QList<Product> products);
    // Runs a change of the store; false, with the store's reason shown in a
    // message, when the store refuses it.
    bool stored(const std::function<void()> &change);
    // The own article on `row`; none for a maker's article.
    std::optional<Product> ownArticleAt(int row) const;

    QPointer<Ui> m_ui;
    QPointer<SyncService> m_sync;
    bool m_syncing = false;
    QString m_importText;
    int m_tab = makerTab;
    QString m_search;
    QString m_category;
    QStringList m_categories;
    int m_categoryReads = 0; // only the latest read's answer is shown
    QString m_statusLine;
    CatalogListModel m_products;
};

} // namespace velmor
