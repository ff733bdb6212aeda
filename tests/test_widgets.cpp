#include "db.h"
#include "forms.h"
#include "paged_list_model.h"
#include "temp_store.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <tuple>

using namespace velmor;
using namespace velmor::test;

namespace {

void addProduct(const QString &name, const QString &category, std::optional<QString> remoteId = {})
{
    Product product;
    product.name = name;
    product.category = category;
    product.remoteId = std::move(remoteId);
    AppDb::instance().saveProduct(product);
}

// An article of a list ordered by category then name, as the catalogue is:
// the key of a page is then two columns.
struct Article
{
    QString category;
    QString name;

    auto key() const { return std::tie(category, name); }
};

// A paged list over articles held in memory, kept in their order; a read can
// be made to fail as a store read does.
class ArticleList : public PagedRowsModel<Article>
{
public:
    ArticleList(QList<Article> stored, int pageSize)
        : PagedRowsModel(nullptr, pageSize)
        , stored(std::move(stored))
    {
    }

    QList<Article> stored;
    bool failing = false;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        return rowAt(index.row()).category + QLatin1Char('/') + rowAt(index.row()).name;
    }

    QStringList shown() const
    {
        QStringList rows;
        for (int row = 0; row < rowCount(); ++row)
            rows << data(index(row), Qt::DisplayRole).toString();
        return rows;
    }

protected:
    QList<Article> fetchAfter(const Article *last, int limit) override
    {
        if (failing)
            throw DbError(QStringLiteral("disk I/O error"));
        QList<Article> page;
        for (const Article &article : std::as_const(stored)) {
            if ((!last || article.key() > last->key()) && page.size() < limit)
                page << article;
        }
        return page;
    }
};

// `count` articles in their order: "Câbles/1", "Câbles/2", … for the first
// half, then "Éclairage/1", … (fewer than ten in each).
QList<Article> articles(int count)
{
    const int half = count / 2;
    QList<Article> list;
    for (int i = 0; i < count; ++i)
        list << Article {i < half ? QStringLiteral("Câbles") : QStringLiteral("Éclairage"),
                         QString::number(i < half ? i + 1 : i - half + 1)};
    return list;
}

QStringList shownAs(const QList<Article> &list)
{
    QStringList rows;
    for (const Article &article : list)
        rows << article.category + QLatin1Char('/') + article.name;
    return rows;
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void fmtDateOrDash_data()
    {
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QVariant() << "—";
        QTest::newRow("invalid") << QVariant(QDateTime()) << "—";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0)))
                              << "05/03/2026";
        QTest::newRow("late evening")
            << QVariant(QDateTime(QDate(2025, 12, 31), QTime(23, 59))) << "31/12/2025";
    }

    void fmtDateOrDash()
    {
        QFETCH(QVariant, date);
        QFETCH(QString, text);
        const std::optional<QDateTime> value
            = date.isValid() ? std::optional(date.toDateTime()) : std::nullopt;
        QCOMPARE(velmor::fmtDateOrDash(value), text);
        QCOMPARE(Forms().fmtDateOrDash(date), text);
    }

    void allCategoriesWithoutArticlesAreTheDefaults()
    {
        TempStore store;
        const QStringList categories = allCategories();
        QCOMPARE(categories, defaultCategories());
        QCOMPARE(categories.size(), 15);
        QCOMPARE(categories.first(), QStringLiteral("Électricité"));
        QCOMPARE(categories.last(), QStringLiteral("Divers"));
    }

    void allCategoriesAddOtherCategoriesTrimmedOnce()
    {
        TempStore store;
        addProduct(QStringLiteral("Tuyau PER"), QStringLiteral("Plomberie"));
        addProduct(QStringLiteral("Coude"), QStringLiteral(" Plomberie "), QStringLiteral("Z-1"));
        addProduct(QStringLiteral("Perceuse"), QStringLiteral("  Outillage  "));
        addProduct(QStringLiteral("Scie"), QStringLiteral("Outillage"), QStringLiteral("Z-2"));
        addProduct(QStringLiteral("Sans catégorie"), QStringLiteral("   "));
        addProduct(QStringLiteral("Abrasif"), QStringLiteral("Abrasifs"));

        // Other categories follow the article list, which is ordered by category.
        const QStringList expected = defaultCategories() + QStringList {"Outillage", "Abrasifs"};
        QCOMPARE(allCategories(), expected);
    }

    // ---- Paged lists

    void pagedListReadsAPageAtATime_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("counts"); // after reload, then each fetchMore
        QTest::newRow("a short last page") << 7 << QList<int> {3, 6, 7};
        // The last full page cannot tell that nothing follows: one more read does.
        QTest::newRow("full pages only") << 6 << QList<int> {3, 6, 6};
        QTest::newRow("shorter than a page") << 2 << QList<int> {2};
        QTest::newRow("empty") << 0 << QList<int> {0};
    }

    void pagedListReadsAPageAtATime()
    {
        QFETCH(int, stored);
        QFETCH(QList<int>, counts);
        ArticleList list(articles(stored), 3);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QVERIFY(!list.isReady());
        QVERIFY(!list.canFetchMore({}));

        list.reload();
        QVERIFY(list.isReady());
        QCOMPARE(list.rowCount(), counts.first());
        for (qsizetype i = 1; i < counts.size(); ++i) {
            QVERIFY(list.canFetchMore({}));
            list.fetchMore({});
            QCOMPARE(list.rowCount(), counts.at(i));
        }
        QVERIFY(!list.canFetchMore({}));
        QCOMPARE(list.shown(), shownAs(articles(stored)));
        // Each page is inserted below the rows already there; only the first
        // one replaces them.
        QCOMPARE(resets.size(), 1);
        qsizetype page = 0;
        for (qsizetype i = 1; i < counts.size(); ++i) {
            if (counts.at(i) == counts.at(i - 1))
                continue;
            QCOMPARE(inserted.at(page).at(1).toInt(), counts.at(i - 1));
            QCOMPARE(inserted.at(page).at(2).toInt(), counts.at(i) - 1);
            ++page;
        }
        QCOMPARE(inserted.size(), page);
    }

    // The next page starts after the sort values of the last row loaded, even
    // when that row has left the store or rows came before it meanwhile; a
    // reload starts again from the first row.
    void pagedListContinuesAfterTheLastRowLoaded()
    {
        ArticleList list(articles(8), 3);
        list.reload();
        QCOMPARE(list.shown(), QStringList({"Câbles/1", "Câbles/2", "Câbles/3"}));
        list.stored.removeAt(2);
        list.stored.prepend(Article {QStringLiteral("Alarmes"), QStringLiteral("1")});
        list.fetchMore({});
        QCOMPARE(list.shown(),
                 QStringList({"Câbles/1", "Câbles/2", "Câbles/3", "Câbles/4", "Éclairage/1",
                              "Éclairage/2"}));
        list.reload();
        QCOMPARE(list.shown(), QStringList({"Alarmes/1", "Câbles/1", "Câbles/2"}));
    }

    // The model tester asks for more pages whenever rows go in, as a view may.
    void pagedListUnderTheModelTester()
    {
        ArticleList list(articles(9), 2);
        QAbstractItemModelTester tester(&list);
        list.reload();
        while (list.canFetchMore({}))
            list.fetchMore({});
        QCOMPARE(list.shown(), shownAs(articles(9)));
    }

    void pagedListFailedReadsKeepTheRows_data()
    {
        QTest::addColumn<bool>("reloading"); // else the next page fails
        QTest::newRow("a reload") << true;
        QTest::newRow("the next page") << false;
    }

    // A read that fails leaves the rows on screen, ready as they were; nothing
    // more is fetched after them until a reload reads the list again. A first
    // read that fails leaves the list not ready.
    void pagedListFailedReadsKeepTheRows()
    {
        QFETCH(bool, reloading);
        ArticleList list(articles(8), 3);
        QAbstractItemModelTester tester(&list);
        QSignalSpy ready(&list, &PagedListModel::readyChanged);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        list.failing = true;
        list.reload();
        QVERIFY(!list.isReady());
        QCOMPARE(list.rowCount(), 0);

        list.failing = false;
        list.reload();
        QVERIFY(list.isReady());
        const QStringList loaded = list.shown();
        list.stored.prepend(Article {QStringLiteral("Alarmes"), QStringLiteral("1")});
        list.failing = true;
        if (reloading)
            list.reload();
        else
            list.fetchMore({});
        QVERIFY(list.isReady());
        QCOMPARE(list.shown(), loaded);
        QCOMPARE(resets.size(), 1);
        QVERIFY(!list.canFetchMore({}));
        QCOMPARE(ready.size(), 1);

        list.failing = false;
        list.fetchMore({});
        QCOMPARE(list.shown(), loaded);
        list.reload();
        QVERIFY(list.isReady());
        QCOMPARE(list.shown().first(), "Alarmes/1");
        QVERIFY(list.canFetchMore({}));
    }
};

VELMOR_TEST_MAIN(TestWidgets)
#include "test_widgets.moc"
