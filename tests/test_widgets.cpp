#include "db.h"
#include "forms.h"
#include "temp_store.h"

#include <QTest>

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
};

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
