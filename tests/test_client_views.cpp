#include "app_window.h"
#include "clients_screen.h"
#include "db.h"
#include "qml_ui.h"
#include "quote_fixtures.h"
#include "startup.h"
#include "test_main.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Clients as a contractor in France would have them on file.
const QList<Client> frenchClients {
    {{},
     "Boulangerie Lefèvre",
     "01 42 36 18 07",
     "contact@boulangerie-lefevre.fr",
     "12 rue Oberkampf, 75011 Paris"},
    {{},
     "Cabinet Moreau & Associés",
     "04 78 52 90 14",
     "accueil@moreau-avocats.fr",
     "8 quai Saint-Antoine, 69002 Lyon"},
    {{}, "Camille Girard", "06 12 45 78 90", "", "3 impasse des Lilas, 33000 Bordeaux"},
    {{}, "Clinique vétérinaire du Parc", "02 40 73 11 56", "clinique.parc@orange.fr", ""},
    {{},
     "Copropriété Les Tilleuls",
     "",
     "syndic.tilleuls@foncia.fr",
     "45 avenue Jean-Jaurès, 31000 Toulouse"},
    {{}, "Élodie Marchand", "07 81 23 45 67", "elodie.marchand@gmail.com", ""},
    {{}, "EHPAD Les Glycines", "03 88 61 24 39", "direction@ehpad-glycines.fr", "Strasbourg"},
    {{}, "François Dubois", "06 70 11 22 33", "", ""},
    {{}, "Garage Renault Mercier", "05 56 92 44 10", "atelier@garage-mercier.fr", "Mérignac"},
    {{}, "Hélène Lambert", "", "helene.lambert@free.fr", ""},
    {{}, "Hôtel du Vieux Port", "04 91 33 57 80", "reservation@hotel-vieuxport.fr", "Marseille"},
    {{}, "Jean-Pierre Bernard", "06 08 97 65 43", "jp.bernard@wanadoo.fr", "Nantes"},
    {{}, "Lycée Victor-Hugo", "01 45 87 62 00", "intendance@lycee-hugo.fr", "Paris 13e"},
    {{}, "Mairie de Saint-Herblain", "02 28 25 20 00", "services.techniques@saint-herblain.fr", ""},
    {{}, "Manon Petit", "06 44 55 66 77", "", ""},
    {{}, "Marie-Claire Fontaine", "06 21 43 65 87", "mc.fontaine@laposte.net", "Lille"},
    {{}, "Mathieu Roux", "07 62 18 39 54", "", "Montpellier"},
    {{}, "Nicolas Faure", "", "", ""},
    {{}, "Pharmacie Centrale Duval", "03 20 54 71 09", "pharmacie.duval@offisante.fr", "Roubaix"},
    {{}, "Pierre Chevalier", "06 33 21 98 76", "p.chevalier@icloud.com", ""},
    {{},
     "Restaurant Le Bistrot Gourmand",
     "04 72 00 15 48",
     "lebistrotgourmand@gmail.com",
     "Lyon 7e"},
    {{}, "SARL Bâtiment Rousseau", "02 99 31 47 62", "devis@batiment-rousseau.fr", "Rennes"},
    {{}, "SCI Les Érables", "", "gestion@sci-erables.fr", ""},
    {{}, "Sophie Laurent", "06 98 76 54 32", "sophie.laurent@outlook.fr", "Nice"},
    {{}, "Supermarché Intermarché Blanchard", "02 41 88 30 12", "", "Angers"},
    {{}, "Thomas Garnier", "07 55 44 33 22", "thomas.garnier@proton.me", ""},
    {{}, "Valérie Perrin", "06 17 28 39 40", "", "Dijon"},
    {{}, "Yann Le Gall", "02 98 44 10 27", "yann.legall@bzh.fr", "Brest"},
    {{}, "", "06 00 00 00 01", "", ""},
    {{}, "Zoé Masson", "", "zoe.masson@yahoo.fr", "Grenoble"},
};

} // namespace

// The client list as the person uses it: mouse, long press, keyboard, and the
// client dialog answered through the program's own Ui.
class TestClientViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppWindow> m_app;
    QQuickItem *m_list = nullptr;

    // The program on its "Clients" destination with `clients` stored.
    void openClients(const QList<Client> &clients, const QSize &size = {1000, 800})
    {
        m_app = std::make_unique<AppWindow>(size);
        QVERIFY(m_app->root());
        QVERIFY(m_app->showAndWaitForFrame());
        for (Client client : clients)
            AppDb::instance().saveClient(client);
        QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 4));
        QTRY_VERIFY((m_list = m_app->findAs<QQuickItem>("clientList")));
        QTRY_COMPARE(m_list->property("count").toInt(), clients.size());
        // The quote list shown first goes at the event loop's next turn, and
        // its shortcuts with it; until then Ctrl+F and Ctrl+N would be
        // ambiguous.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWindow *window() { return &m_app->window(); }

    // The centre of the list's row `row`, in the window.
    QPoint rowCentre(int row)
    {
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate),
                                  Q_ARG(int, row));
        if (!delegate)
            return {};
        return centreOf(delegate);
    }

    // The question on screen, or an empty text.
    QString question()
    {
        const QList<QObject *> dialogs = m_app->openPopups("QQuickDialog");
        return dialogs.isEmpty() ? QString() : dialogs.first()->property("message").toString();
    }

    QQuickItem *focused() { return m_app->window().activeFocusItem(); }

    bool focusIsIn(const QString &name)
    {
        auto *item = m_app->findAs<QQuickItem>(name);
        return item && focused() && (item == focused() || item->isAncestorOf(focused()));
    }

private slots:
    void cleanup() { m_app.reset(); }

    void emptyList()
    {
        openClients({});
        QTRY_VERIFY(m_app->find("emptyText")->property("visible").toBool());
        QCOMPARE(m_app->find("emptyText")->property("text").toString(), "Aucun client.");
        QVERIFY(m_app->find("newClient")->property("visible").toBool());
    }

    void gestures_data()
    {
        QTest::addColumn<bool>("longPress");
        QTest::newRow("right click") << false;
        QTest::newRow("long press") << true;
    }

    // A right click or a long press on a row asks to delete its client;
    // "Annuler" keeps it, "Supprimer" deletes it.
    void gestures()
    {
        QFETCH(bool, longPress);
        openClients({{{}, "Awa Traoré", "0700", "", ""}, {{}, "Mamadou Diallo", "", "", ""}});
        for (const char *button : {"cancelButton", "okButton"}) {
            const QPoint centre = rowCentre(1);
            if (longPress) {
                QTest::mousePress(window(), Qt::LeftButton, {}, centre);
                QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
                QTest::mouseRelease(window(), Qt::LeftButton, {}, centre);
            } else {
                QTest::mouseClick(window(), Qt::RightButton, {}, centre);
            }
            QTRY_COMPARE(question(), "Supprimer Mamadou Diallo ?");
            QMetaObject::invokeMethod(m_app->find(button), "clicked");
            QTRY_COMPARE(question(), QString());
        }
        QTRY_COMPARE(m_list->property("count").toInt(), 1);
        QCOMPARE(storedClientNames(), QStringList {"Awa Traoré"});
        // A long press or right click opened no dialog of its own.
        QVERIFY(m_app->openPopups().isEmpty());
    }

    // Ctrl+F and Tab reach the search, Down and Tab the list, arrows move in
    // it, Enter opens the client and Delete asks to delete it; Escape closes
    // the dialog and the question without a change.
    void keyboard()
    {
        openClients({{{}, "Awa Traoré", "0700", "", ""},
                     {{}, "Martin Électricité", "06 12", "", ""},
                     {{}, "Mamadou Diallo", "", "", ""}});

        m_app->press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(focusIsIn("search"));
        m_app->type("ma");
        QTRY_COMPARE(m_list->property("count").toInt(), 2);
        m_app->press(Qt::Key_Tab);
        QTRY_VERIFY(m_list->hasActiveFocus());
        m_app->press(Qt::Key_Backtab);
        QTRY_VERIFY(focusIsIn("search"));
        m_app->press(Qt::Key_Down);
        QTRY_VERIFY(m_list->hasActiveFocus());
        m_app->press(Qt::Key_Down);
        QCOMPARE(m_list->property("currentIndex").toInt(), 1);
        m_app->press(Qt::Key_Up);
        QCOMPARE(m_list->property("currentIndex").toInt(), 0);
        m_app->press(Qt::Key_Down);

        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(focusIsIn("name"));
        QCOMPARE(m_app->openPopups("QQuickDialog").first()->property("title").toString(),
                 "Modifier le client");
        QCOMPARE(m_app->find("name")->property("text").toString(), "Martin Électricité");
        m_app->type("XX");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        QTRY_VERIFY(m_list->hasActiveFocus());

        m_app->press(Qt::Key_Delete);
        QTRY_COMPARE(question(), "Supprimer Martin Électricité ?");
        m_app->press(Qt::Key_Escape);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        QTest::qWait(100);
        QCOMPARE(storedClientNames(),
                 QStringList({"Awa Traoré", "Mamadou Diallo", "Martin Électricité"}));
        // Nothing was pushed over the shell for Escape to close.
        QCOMPARE(m_app->root()->property("stack").value<QObject *>()->property("depth").toInt(), 1);
    }

    // The dialog through the program's Ui: "Enregistrer" with a blank name
    // keeps the dialog and what was typed, and marks the name until one is
    // typed. Enter in the multi-line address makes a new line; in a
    // single-line field it saves as "Enregistrer" does. What is saved
    // reaches the store trimmed.
    void newClientThroughTheDialog()
    {
        openClients({});
        m_app->press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(focusIsIn("name"));
        QCOMPARE(m_app->openPopups("QQuickDialog").first()->property("title").toString(),
                 "Nouveau client");
        QObject *name = m_app->find("name");
        m_app->type("   ");
        m_app->press(Qt::Key_Tab);
        m_app->type(" 0612 ");
        QMetaObject::invokeMethod(m_app->find("saveButton"), "clicked");
        QTest::qWait(300);
        QCOMPARE(m_app->openPopups("QQuickDialog").size(), 1);
        QCOMPARE(name->property("error").toString(), "Nom obligatoire");
        QCOMPARE(m_app->find("phone")->property("text").toString(), " 0612 ");

        m_app->findAs<QQuickItem>("address")->forceActiveFocus();
        m_app->type("Rue 12");
        m_app->press(Qt::Key_Return);
        m_app->type("Gombe");
        QCOMPARE(m_app->find("address")->property("text").toString(), "Rue 12\nGombe");
        QCOMPARE(m_app->openPopups("QQuickDialog").size(), 1);

        m_app->findAs<QQuickItem>("name")->forceActiveFocus();
        m_app->type("  Kabila BTP ");
        QCOMPARE(name->property("error").toString(), QString());
        m_app->press(Qt::Key_Tab);
        m_app->press(Qt::Key_Return);
        QTRY_VERIFY(m_app->openPopups().isEmpty());
        QTRY_COMPARE(m_list->property("count").toInt(), 1);
        const QList<Client> clients = AppDb::instance().clients();
        QCOMPARE(clients.size(), 1);
        QCOMPARE(clients.first().name, "Kabila BTP");
        QCOMPARE(clients.first().phone, "0612");
        QCOMPARE(clients.first().address, "Rue 12\nGombe");
    }

    // Pictures of the screen for a person to look at, written to the folder
    // named by VELMOR_SCREENSHOTS (skipped without it).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        openClients(frenchClients, {1280, 800});
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400); // transitions
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        const auto closePopups = [&] {
            for (QObject *popup : m_app->openPopups())
                QMetaObject::invokeMethod(popup, "close");
            QTest::qWait(300);
        };
        shoot("clients");
        auto *controller = m_app->root()->findChild<ClientsController *>();
        controller->rowClicked(1);
        shoot("client-dialog");
        closePopups();
        controller->deleteClicked(2);
        shoot("client-delete");
        closePopups();
        controller->setSearch("06");
        shoot("clients-search");
        controller->setSearch("");
        controller->newClientClicked();
        shoot("client-dialog-new");
        closePopups();
        m_app->window().resize(480, 800);
        shoot("clients-narrow");
        QVariantMap clients {{"clients", QVariant::fromValue(AppDb::instance().clients())}};
        m_app->ui()->open("ClientPickerSheet", clients);
        shoot("client-picker");
    }
};

VELMOR_TEST_MAIN(TestClientViews)
#include "test_client_views.moc"
