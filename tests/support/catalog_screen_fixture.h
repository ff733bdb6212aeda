#pragma once

#include "catalog_screen.h"
#include "fake_ui.h"
#include "models.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmor {
class ProductForm;
} // namespace velmor

namespace velmor::test {

class FreshStore;

// A Ui whose article dialog is a real ProductForm on what the controller
// hands it: `typing` fills the fields as the person would, then the dialog is
// saved, and closes with the article when the form accepts it. Without
// `typing` the dialog is cancelled.
class DialogUi : public FakeUi
{
public:
    std::function<void(ProductForm &)> typing;
    QStringList titles; // of the dialogs opened

    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override;
};

// An article of the maker's catalogue at 10 USD, stored, with a reference and
// a remote id made of its name.
Product makerArticle(const QString &name, const QString &category = "Électricité");

// An article of the person's own at 5 USD, without reference, stored.
Product ownArticle(const QString &name, const QString &category = "Électricité");

// A CSV file of `lines`, as its bytes (lines ended the Windows way).
QByteArray csv(const QStringList &lines);

// The base of a test class of the catalogue page. Each test finds a fresh
// store on the pinned clock (FreshStore) and the page's controller on a
// DialogUi, all dropped after it.
class CatalogScreenTestCase : public QObject
{
    Q_OBJECT

public:
    CatalogScreenTestCase();
    ~CatalogScreenTestCase() override;

protected:
    // What the page's rows show in `role`, top first.
    QStringList column(CatalogListModel::Role role) const;
    // The names of the articles the page shows, top first.
    QStringList names() const { return column(CatalogListModel::NameRole); }
    // The names of the stored articles, in the list's order.
    static QStringList storedNames();

    std::unique_ptr<DialogUi> m_ui;
    std::unique_ptr<CatalogController> m_catalog;

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<FreshStore> m_store;
};

} // namespace velmor::test
