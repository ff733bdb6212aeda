/*
 * Runs the catalogue page: properties set by the view choose what the paged list loads, and
 * gestures start coroutines that edit, delete, import or download articles. Tab, search and
 * category meet in reloadList(), which hands them to the model as one filter; the category bar and
 * the status line are read apart from it. A coroutine may outlive the controller while it waits,
 * so it tests a QPointer to the controller before using a member again. The gestures need the Ui,
 * and the download also the SyncService, to be set first.
 */
#include "catalog_screen.h"

#include "catalog_store.h"
#include "db.h"
#include "format.h"
#include "forms.h"
#include "settings.h"
#include "stale_record.h"
#include "store_reader.h"

namespace velmor {

namespace {

QString defaultCurrency()
{
    return Settings::instance().get(QStringLiteral("default_currency"), QStringLiteral("USD"));
}

// The question before an import: what the file gave, and the rows it had
// that are left out.
QString importQuestion(const CatalogImport::Articles &articles, const QString &fileName)
{
    // readImport() refuses a file without articles, so found is at least 1 here. With 12 articles
    // from 14 rows, 2 of them skipped, both row counts stand in the brackets and the plural
    // wording follows.
    const qsizetype found = articles.products.size();
    QString rows
        = counted(articles.rowsRead, QStringLiteral("ligne lue"), QStringLiteral("lignes lues"));
    if (articles.rowsSkipped > 0)
        rows += QStringLiteral(", ")
            + counted(articles.rowsSkipped, QStringLiteral("ligne ignorée"),
                      QStringLiteral("lignes ignorées"))
            + QStringLiteral(" : désignation vide");
    const QString added
        = found > 1 ? QStringLiteral("Ils seront ajoutés") : QStringLiteral("Il sera ajouté");
    return counted(found, QStringLiteral("produit trouvé"), QStringLiteral("produits trouvés"))
        + QStringLiteral(" dans « ") + fileName + QStringLiteral(" » (") + rows
        + QStringLiteral(").\n\n") + added
        + QStringLiteral(" à « Mes articles » (les articles identiques sont mis à jour).");
}

} // namespace

CatalogController::CatalogController(QObject *parent)
    : QObject(parent)
    , m_categories(defaultCategories())
    , m_products(this)
{
    connect(&m_products, &CatalogListModel::readyChanged, this, &CatalogController::readyChanged);
    m_products.followTables({QStringLiteral("products")});
}

void CatalogController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void CatalogController::setSyncService(SyncService *sync)
{
    if (m_sync == sync)
        return;
    // The former service is cut off first, or its downloads would still reload this page.
    if (m_sync)
        disconnect(m_sync, nullptr, this, nullptr);
    m_sync = sync;
    // A download run from anywhere (at start-up, on this page) changes the
    // maker's articles, their categories and the status line.
    if (m_sync)
        connect(m_sync, &SyncService::catalogStored, this, &CatalogController::reload);
    emit syncChanged();
}

void CatalogController::setSyncing(bool syncing)
{
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    emit syncingChanged();
}

void CatalogController::setImportText(const QString &text)
{
    // isImporting() is drawn from this text, so setting it starts the import state and clearing it
    // ends it, under the same signal.
    if (m_importText == text)
        return;
    m_importText = text;
    emit importTextChanged();
}

void CatalogController::setTab(int tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
    // emptyText() reads the tab and the search, so both setters announce it too; the category does
    // not enter it.
    emit emptyTextChanged();
    reloadList();
}

void CatalogController::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    emit emptyTextChanged();
    reloadList();
}

void CatalogController::setCategory(const QString &category)
{
    if (m_category == category)
        return;
    m_category = category;
    emit categoryChanged();
    reloadList();
}

QString CatalogController::emptyText() const
{
    if (m_tab == makerTab)
        return emptyListText(
            QStringLiteral("Aucun produit pour le moment. Le catalogue ZELMAQ se télécharge "
                           "tout seul dès qu’il y a internet (ou bouton ⟳ en haut)."),
            QStringLiteral("produit"), m_search);
    return emptyListText(
        QStringLiteral("Aucun article. Ajoutez vos articles avec « Mon article » ou importez "
                       "un fichier Excel (bouton ⬆ en haut)."),
        QStringLiteral("article"), m_search);
}

void CatalogController::reload()
{
    // The categories and the date of the maker's catalogue change only with
    // the articles, so a keystroke in the search reads the list alone.
    readCategories();
    readStatusLine();
    reloadList();
}

QCoro::Task<> CatalogController::readCategories()
{
    QPointer self(this);
    // Each call takes the next number and only the latest may answer. If read 2 starts while read
    // 1 is running, m_categoryReads is 2 and read 1 is dropped, whichever finishes first.
    const int read = ++m_categoryReads;
    QStringList categories;
    try {
        categories = co_await readInBackground(
            [](StoreReader &reader) { return allCategories(AppDb::productCategories(reader)); });
    } catch (const DbError &) {
        // The bar keeps the categories it shows; the list below tells
        // whether the store can be read at all.
        co_return;
    }
    if (!self || read != m_categoryReads)
        co_return;
    m_categories = std::move(categories);
    emit categoriesChanged();
}

void CatalogController::reloadList()
{
    // An empty category stands for every category, so it is passed as no condition rather than as
    // a match on a blank one.
    const std::optional<QString> category
        = m_category.isEmpty() ? std::nullopt : std::optional(m_category);
    m_products.load({m_search, m_tab == makerTab, category});
}

void CatalogController::readStatusLine()
{
    const QDateTime synced
        = fromIsoText(Settings::instance().get(QStringLiteral("catalog_last_sync_local")));
    const QString line = synced.isValid()
        ? QStringLiteral("Catalogue ZELMAQ mis à jour le ") + fmtDate(synced)
            + QStringLiteral(" à ") + two(synced.time().hour()) + QLatin1Char(':')
            + two(synced.time().minute())
        : QStringLiteral("Catalogue ZELMAQ pas encore téléchargé (il se met à jour tout seul "
                         "dès qu’il y a internet)");
    if (line == m_statusLine)
        return;
    m_statusLine = line;
    emit statusLineChanged();
}

QCoro::Task<> CatalogController::edit(Product product)
{
    // revision is handed to the reading here and then to saveProduct() below, so that the save is
    // tied to the state the dialog was opened on.
    qint64 revision = 0;
    if (!readForEditing(*m_ui, QStringLiteral("products"), product, revision)) {
        reload();
        co_return;
    }
    QPointer self(this);
    const QVariantMap arguments {{QStringLiteral("product"), QVariant::fromValue(product)},
                                 {QStringLiteral("categories"), m_categories}};
    const QVariant saved = co_await m_ui->open(QStringLiteral("ProductDialog"), arguments);
    // The dialog gives a Product only on a save; another type, such as an empty QVariant, ends the
    // edit with nothing stored.
    if (!self || saved.metaType() != QMetaType::fromType<Product>())
        co_return;
    Product article = saved.value<Product>();
    // The copy is held by value and loses its id, so it is stored beside the article changed
    // elsewhere instead of over it. The lambda is mutable because the reset changes that held
    // copy.
    const auto saveAsCopy = [this, copy = article]() mutable {
        copy.id.reset();
        if (stored([&] { AppDb::instance().saveProduct(copy); }))
            m_ui->toast(QStringLiteral("Votre version est enregistrée comme nouvel article."));
        reload();
    };
    // The second callback starts a new edit, which reads the stored article and its revision again
    // before opening. It holds product by value and so does not depend on this coroutine's frame.
    if (saveEdited(
            *m_ui, *this, [&] { AppDb::instance().saveProduct(article, &revision); },
            [this, product] {
                reload();
                edit(product);
            },
            saveAsCopy))
        reload();
}

QCoro::Task<> CatalogController::newArticle()
{
    setTab(ownTab);
    Product product; // one "pce" at 0
    product.category = m_category;
    product.currency = defaultCurrency();
    co_await edit(product);
}

// Takes the article by value, as edit() does, because the caller's local is gone once the question
// suspends this coroutine. The article must have an id, which is dereferenced for the deletion.
QCoro::Task<> CatalogController::remove(Product product)
{
    QPointer self(this);
    const QString question = QStringLiteral("Supprimer « ") + product.name + QStringLiteral(" » ?");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Supprimer"));
    if (!self || !confirmed)
        co_return;
    if (stored([&] { AppDb::instance().deleteProduct(*product.id); }))
        reload();
}

QCoro::Task<> CatalogController::importCatalog()
{
    QPointer self(this);
    const FileFilter spreadsheets {
        {QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("txt")}};
    const QList<PickedFile> picked = co_await m_ui->pickFiles(spreadsheets, false);
    if (!self || picked.isEmpty())
        co_return;
    const PickedFile &file = picked.first();
    std::optional<CatalogImport::Articles> articles = co_await readImport(file);
    if (!self || !articles)
        co_return;
    const bool confirmed
        = co_await m_ui->confirm(importQuestion(*articles, file.name), QStringLiteral("Importer"));
    if (!self || !confirmed)
        co_return;
    co_await storeImport(std::move(articles->products));
}

QCoro::Task<std::optional<CatalogImport::Articles>> CatalogController::readImport(PickedFile file)
{
    QPointer self(this);
    setImportText(QStringLiteral("Lecture de « ") + file.name + QStringLiteral(" »…"));
    // The setting is read before the work moves to the worker thread. The references captured
    // below hold because this frame stays suspended until the parse ends.
    const QString currency = defaultCurrency();
    CatalogImport::Articles articles;
    QString refusal;
    // The handlers only note the reason; the message waits until the controller is known to exist.
    // CatalogTooLargeError is shown in its own words, while other errors get the advice to save
    // the file anew.
    try {
        co_await runOnWorker(
            [&] { articles = CatalogImport::parse(file.bytes, file.name, currency); });
    } catch (const CatalogTooLargeError &error) {
        refusal = QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        refusal = QStringLiteral("Fichier illisible. Enregistrez-le en Excel (.xlsx) ou CSV. (")
            + QString::fromUtf8(error.what()) + QLatin1Char(')');
    }
    if (!self)
        co_return std::nullopt;
    setImportText({});
    // A file that parses but holds no article is turned into a refusal, so the caller never gets
    // an empty list.
    if (refusal.isEmpty() && articles.products.isEmpty())
        refusal = QStringLiteral("Aucun produit trouvé. La 1re ligne doit contenir : "
                                 "Désignation, Référence, Catégorie, Unité, Prix, Devise.");
    if (!refusal.isEmpty()) {
        m_ui->toast(refusal);
        co_return std::nullopt;
    }
    co_return articles;
}

QCoro::Task<> CatalogController::storeImport(QList<Product> products)
{
    QPointer self(this);
    setImportText(QStringLiteral("Enregistrement de ")
                  + counted(products.size(), QStringLiteral("produit"), QStringLiteral("produits"))
                  + QStringLiteral("…"));
    int count = 0;
    QString refusal;
    try {
        count = co_await saveArticles(std::move(products), false);
    } catch (const std::exception &error) {
        refusal = refusalReason(error);
    }
    if (!self)
        co_return;
    setImportText({});
    if (!refusal.isEmpty()) {
        m_ui->toast(refusal);
        co_return;
    }
    m_ui->toast(
        counted(count, QStringLiteral("produit importé"), QStringLiteral("produits importés"))
        + QLatin1Char('.'));
    // The imported articles are own articles: their tab shows them, read
    // once (the first page of a large catalogue is no longer free), and
    // their categories join the bar. The maker's status line is unchanged.
    readCategories();
    // setTab() returns at once when the tab is unchanged and otherwise reloads the list itself. So
    // tab 1 needs reloadList() here, while from tab 0 the setter alone does the single read.
    if (m_tab == ownTab)
        reloadList();
    else
        setTab(ownTab);
}

QCoro::Task<> CatalogController::syncCatalog()
{
    QPointer self(this);
    setSyncing(true);
    // No reload follows: the service's catalogStored signal, connected in setSyncService(), brings
    // the new articles in.
    const QString outcome = co_await m_sync->syncCatalogFile();
    // The download stored what it could; a page left meanwhile shows nothing.
    if (!self)
        co_return;
    setSyncing(false);
    m_ui->toast(outcome);
}

// Runs the change before returning, so callers may capture their locals by reference. A
// std::exception becomes a message and false.
bool CatalogController::stored(const std::function<void()> &change)
{
    try {
        change();
        return true;
    } catch (const std::exception &error) {
        m_ui->toast(refusalReason(error));
        return false;
    }
}

std::optional<Product> CatalogController::ownArticleAt(int row) const
{
    // A row must lie below rowCount(): with 50 rows, 0 to 49 pass. A remoteId marks a maker's
    // article, and the result is a copy that a later reload cannot change.
    if (row < 0 || row >= m_products.rowCount())
        return std::nullopt;
    const Product &product = m_products.productAt(row);
    if (product.remoteId)
        return std::nullopt;
    return product;
}

void CatalogController::newArticleClicked()
{
    // The returned task is dropped, as in the gestures below; the coroutine goes on by itself,
    // which is why the waits are followed by a test of the controller.
    newArticle();
}

void CatalogController::rowClicked(int row)
{
    if (const std::optional<Product> product = ownArticleAt(row))
        edit(*product);
}

void CatalogController::rowHeld(int row)
{
    if (const std::optional<Product> product = ownArticleAt(row))
        remove(*product);
}

void CatalogController::importClicked()
{
    if (!isImporting())
        importCatalog();
}

void CatalogController::syncClicked()
{
    if (!m_syncing)
        syncCatalog();
}

} // namespace velmor
