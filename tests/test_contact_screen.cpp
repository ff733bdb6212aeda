/*
 * Checks the maker's page at two levels, with a FakeUi that records links instead of opening them.
 * The link tests call a bare ContactController holding the contacts defined here, and compare
 * whole links. The layout, keyboard and screenshot tests open the page in a real AppWindow and
 * find its items by object name. No test contacts are set in that window, so there only the scheme
 * or the start of a link is compared.
 */
#include "app_window.h"
#include "contact_screen.h"
#include "fake_ui.h"
#include "links.h"
#include "qml_ui.h"
#include "startup.h"
#include "test_main.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Numbers are digits only: the call link adds the plus sign and the WhatsApp link goes without.
// The first is for sales and the second for after-sales; both services share the one e-mail
// address.
const MakerContacts contacts {
    QStringLiteral("243810000001"),          QStringLiteral("243970000002"),
    QStringLiteral("ventes@zelmaq.example"), QStringLiteral("https://www.zelmaq.example/boutique"),
    QStringLiteral("www.zelmaq.example"),    QStringLiteral("Avenue du Port 12, Goma")};

using Gesture = void (ContactController::*)(int);

} // namespace

// Lets a pointer to a controller method travel through a test data column. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Gesture)

// The maker's page: the links its buttons hand to the system, exactly, and
// the page as the person sees and walks it.
class TestContactScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppWindow> m_app;
    FakeUi m_ui;

    // Gives null at the first step that fails, which callers check with QVERIFY. Otherwise the
    // page is loaded and its controller already hands its links to m_ui.
    ContactController *openContactPage(const QSize &size)
    {
        m_app = std::make_unique<AppWindow>(size);
        if (!m_app->root() || !m_app->showAndWaitForFrame())
            return nullptr;
        // An untyped QML parameter is a QVariant, and invokeMethod() finds the function only when
        // the argument is passed as one.
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 5));
        if (!QTest::qWaitFor([&] { return m_app->find("websiteCard") != nullptr; }))
            return nullptr;
        auto *controller = m_app->root()->findChild<ContactController *>();
        // Links go to the test, never to the applications of this machine.
        if (controller)
            controller->setUi(&m_ui);
        return controller;
    }

    // The buttons have the same object names on both cards, so each is looked up under its own
    // card. One not found stays in the list as null, and the order is fixed: the layout test takes
    // index 1 as the call button.
    QList<QQuickItem *> buttonsOfService(int service)
    {
        auto *card = m_app->findAs<QQuickItem>("serviceCard" + QString::number(service));
        QList<QQuickItem *> buttons;
        for (const char *name : {"whatsAppButton", "callButton", "mailButton"})
            buttons << qobject_cast<QQuickItem *>(findDescendant(card, name));
        return buttons;
    }

private slots:
    // m_ui lives as long as the test object, so links, messages and a linkAnswer turned off by one
    // test would otherwise carry over to the next.
    void init()
    {
        m_ui.links.clear();
        m_ui.toasts.clear();
        m_ui.linkAnswer = true;
    }
    // The page's controller points to m_ui, which is declared after m_app and so destroyed before
    // it; the window has to be gone by then.
    void cleanup() { m_app.reset(); }

    void encodeUriComponent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("kept as they are") << "AZaz09-_.!~*'()"
                                          << "AZaz09-_.!~*'()";
        QTest::newRow("reserved and blanks")
            << "a b:/?#[]@$&+,;=%\"<>\\^`{|}"
            << "a%20b%3A%2F%3F%23%5B%5D%40%24%26%2B%2C%3B%3D%25%22%3C%3E%5C%5E%60%7B%7C%7D";
        // Each byte of the UTF-8 form is escaped by itself: é gives two, %C3%A9, and € three,
        // %E2%82%AC.
        QTest::newRow("UTF-8 bytes") << "é × ’ €\n"
                                     << "%C3%A9%20%C3%97%20%E2%80%99%20%E2%82%AC%0A";
    }
    void encodeUriComponent()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        // Qualified because the test method of the same name hides the function.
        QCOMPARE(velmor::encodeUriComponent(text), encoded);
    }

    void links_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("link");

        QTest::newRow("WhatsApp, sales")
            << &ContactController::whatsAppClicked << int(ContactController::sales)
            << "https://wa.me/"
               "243810000001?text=Bonjour%20ZELMAQ%2C%20je%20vous%20contacte%20depuis%20Velmor.";
        // The apostrophes, parentheses and full stop stay as they are, as in the first row of
        // encodeUriComponent_data().
        QTest::newRow("WhatsApp, after-sales")
            << &ContactController::whatsAppClicked << int(ContactController::afterSales)
            << "https://wa.me/"
               "243970000002?text=Bonjour%20SAV%20ZELMAQ%2C%20j'ai%20besoin%20d'assistance%20("
               "depuis%20Velmor).";
        QTest::newRow("call, sales") << &ContactController::callClicked
                                     << int(ContactController::sales) << "tel:+243810000001";
        QTest::newRow("call, after-sales")
            << &ContactController::callClicked << int(ContactController::afterSales)
            << "tel:+243970000002";
        QTest::newRow("e-mail, sales")
            << &ContactController::mailClicked << int(ContactController::sales)
            << "mailto:ventes@zelmaq.example?subject=Service%20commercial";
        QTest::newRow("e-mail, after-sales")
            << &ContactController::mailClicked << int(ContactController::afterSales)
            << "mailto:ventes@zelmaq.example?subject=Service%20apr%C3%A8s-vente";
    }
    void links()
    {
        QFETCH(Gesture, gesture);
        QFETCH(int, service);
        QFETCH(QString, link);
        ContactController controller;
        controller.setUi(&m_ui);
        controller.setContacts(contacts);

        (controller.*gesture)(service);

        QCOMPARE(m_ui.links.size(), 1);
        // toEncoded() gives the link with its escapes; toString() could decode some of them and
        // hide a difference.
        QCOMPARE(QString::fromLatin1(m_ui.links.first().toEncoded()), link);
        QCOMPARE(m_ui.toasts, QStringList());
    }

    void websiteAndRefusedLink()
    {
        ContactController controller;
        controller.setUi(&m_ui);
        controller.setContacts(contacts);

        controller.websiteClicked();
        // Only the second link is refused, so the single message expected shows that the first
        // gave none.
        m_ui.linkAnswer = false;
        controller.mailClicked(ContactController::sales);

        QCOMPARE(m_ui.links.first(), QUrl("https://www.zelmaq.example/boutique"));
        QCOMPARE(m_ui.toasts, QStringList {"Impossible d'ouvrir l'application."});
    }

    // The three buttons of a service sit on one line on a wide page and wrap
    // on a narrow one; each hands its service's link.
    void buttonsWrapWhenNarrow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("lines");
        QTest::newRow("wide") << QSize(1000, 800) << 1;
        QTest::newRow("narrow") << QSize(300, 800) << 2;
    }
    void buttonsWrapWhenNarrow()
    {
        QFETCH(QSize, size);
        QFETCH(int, lines);
        QVERIFY(openContactPage(size));

        const QList<QQuickItem *> buttons = buttonsOfService(ContactController::afterSales);
        QVERIFY(!buttons.contains(nullptr));
        // Counts lines by the distinct tops of the buttons: y values of 0, 0 and 40 make a set of
        // two, so two lines.
        const auto rows = [&] {
            QSet<qreal> tops;
            for (QQuickItem *button : buttons)
                tops << button->y();
            return tops.size();
        };
        QTRY_COMPARE(rows(), lines);

        QMetaObject::invokeMethod(buttons.at(1), "clicked");
        QCOMPARE(m_ui.links.size(), 1);
        QVERIFY(m_ui.links.first().toString().startsWith("tel:+"));
    }

    // After the navigation, Tab reaches the six service buttons and the web
    // site card, in order; Space presses a button, Enter opens the web site.
    void keyboard()
    {
        QVERIFY(openContactPage({1000, 800}));
        QWindow *window = &m_app->window();
        const QStringList pageItems {"whatsAppButton", "callButton", "mailButton", "websiteCard"};
        QStringList reached;
        // Gives up after 20 presses if the card is not reached. Focused items outside the page's
        // own, such as the navigation, are passed over.
        for (int i = 0; i < 20 && !reached.endsWith("websiteCard"); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = m_app->window().activeFocusItem();
            if (focused && pageItems.contains(focused->objectName()))
                reached << focused->objectName();
        }
        QCOMPARE(reached,
                 (QStringList {"whatsAppButton", "callButton", "mailButton", "whatsAppButton",
                               "callButton", "mailButton", "websiteCard"}));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(m_ui.links.size(), 1);
        QCOMPARE(m_ui.links.first().scheme(), "https");

        // From the card, one step back is the after-sales mail button, the last one reached before
        // it.
        QTest::keyClick(window, Qt::Key_Backtab);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(m_ui.links.size(), 2);
        QVERIFY(m_ui.links.last().toString().startsWith("mailto:"));
    }

    // Pictures of the page for a person to look at, written to the folder
    // named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        for (const auto &[name, size] : {std::pair {"contact-wide", QSize(1280, 800)},
                                         std::pair {"contact-narrow", QSize(380, 800)}}) {
            QVERIFY(openContactPage(size));
            QTest::qWait(400);
            // save() gives false when the picture cannot be written, which fails the test.
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        }
    }
};

VELMOR_TEST_MAIN(TestContactScreen)
#include "test_contact_screen.moc"
