/*
 * Stands in for the catalogue page's surroundings: articles put in a fresh store, a controller
 * reading them, and an article dialog played by a real form. A test sets `typing`, calls the
 * controller, then compares the rows in the model with the names in the store.
 */
#include "catalog_screen_fixture.h"

#include "db.h"
#include "product_form.h"
#include "quote_fixtures.h"

namespace velmor::test {

QCoro::Task<QVariant> DialogUi::open(const QString &component, const QVariantMap &properties)
{
    opened << Opened {component, properties};
    ProductForm form;
    form.setProduct(properties.value("product"));
    form.setProperty("categories", properties.value("categories"));
    titles << form.title();
    // Three ways lead to an empty answer or not: no `typing` cancels before anything is filled in,
    // a form that refuses its fields also returns nothing, and only an accepted form hands its
    // article back.
    if (!typing || !(typing(form), form.accept()))
        co_return QVariant();
    co_return form.product();
}

Product makerArticle(const QString &name, const QString &category)
{
    // For "Cable" the reference is "REF-Cable" and the remote id "XL:CABLE".
    return storedProduct(name, "REF-" + name, category, 10, "USD", "XL:" + name.toUpper());
}

Product ownArticle(const QString &name, const QString &category)
{
    return storedProduct(name, "", category, 5);
}

QByteArray csv(const QStringList &lines)
{
    return lines.join("\r\n").toUtf8();
}

CatalogScreenTestCase::CatalogScreenTestCase() = default;

CatalogScreenTestCase::~CatalogScreenTestCase() = default;

QStringList CatalogScreenTestCase::column(CatalogListModel::Role role) const
{
    QStringList texts;
    CatalogListModel *products = m_catalog->products();
    for (int row = 0; row < products->rowCount(); ++row)
        texts << products->data(products->index(row), role).toString();
    return texts;
}

QStringList CatalogScreenTestCase::storedNames()
{
    QStringList names;
    for (const Product &product : AppDb::instance().products())
        names << product.name;
    return names;
}

void CatalogScreenTestCase::init()
{
    m_store = std::make_unique<FreshStore>();
    m_ui = std::make_unique<DialogUi>();
    m_catalog = std::make_unique<CatalogController>();
    m_catalog->setUi(m_ui.get());
}

void CatalogScreenTestCase::cleanup()
{
    // The controller holds a bare pointer to the Ui, so it goes first.
    m_catalog.reset();
    m_ui.reset();
    m_store.reset();
}

} // namespace velmor::test
