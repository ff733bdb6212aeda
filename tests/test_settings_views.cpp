#include "app_window.h"
#include "qml_ui.h"
#include "settings.h"
#include "startup.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

// The settings page and the signature pad as the person uses them: the pad
// drawn with the mouse, the keyboard, and the question when leaving.
class TestSettingsViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppWindow> m_app;

    QQuickItem *stack() const { return m_app->root()->property("stack").value<QQuickItem *>(); }

    void click(const QString &name)
    {
        QObject *button = m_app->find(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    }

    // The pad pushed from the signature tile, with a stroke drawn on it.
    void drawOnThePad()
    {
        click("drawButton");
        QTRY_VERIFY(m_app->find("pad"));
        QTRY_VERIFY(!stack()->property("busy").toBool());
        auto *pad = m_app->findAs<QQuickItem>("pad");
        const QPoint start = pad->mapToScene({40, 60}).toPoint();
        QTest::mousePress(&m_app->window(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&m_app->window(), start + QPoint(step * 20, (step % 3) * 15));
        QTest::mouseRelease(&m_app->window(), Qt::LeftButton, {}, start + QPoint(200, 15));
        QVERIFY(!pad->property("empty").toBool());
    }

    void type(const QString &key, const QString &text)
    {
        auto *field = m_app->findAs<QQuickItem>(key);
        QVERIFY2(field, qPrintable(key));
        auto *editor = field->property("editor").value<QQuickItem *>();
        editor->forceActiveFocus();
        QVERIFY(QMetaObject::invokeMethod(editor, "selectAll"));
        for (const QChar character : text)
            QTest::keyClick(&m_app->window(), character.toLatin1());
    }

private slots:
    void init()
    {
        m_app = std::make_unique<AppWindow>();
        QVERIFY(m_app->showAndWaitForFrame());
        Settings::instance().set("signature_b64", "c2lnbg==");
        QObject *home = m_app->find("home");
        QVERIFY(QMetaObject::invokeMethod(home, "select", Q_ARG(QVariant, 5)));
        QTRY_VERIFY(m_app->find("settingsForm"));
    }

    void cleanup() { m_app.reset(); }

    // The drawing crosses from the pad to the settings as PNG bytes.
    void aSignatureDrawnOnThePadIsStored()
    {
        drawOnThePad();
        click("validateButton");
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_VERIFY(Settings::instance().get("signature_b64") != "c2lnbg==");
        const QByteArray png
            = QByteArray::fromBase64(Settings::instance().get("signature_b64").toLatin1());
        const QImage image = QImage::fromData(png, "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(image.width(), 200 + 19);
    }

    void leavingThePadKeepsTheSignature_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Escape") << false;
        QTest::newRow("Effacer, then validate") << true;
    }

    void leavingThePadKeepsTheSignature()
    {
        QFETCH(bool, cleared);
        drawOnThePad();
        if (cleared) {
            click("clearButton");
            click("validateButton");
        } else {
            QTest::keyClick(&m_app->window(), Qt::Key_Escape);
        }
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QCOMPARE(Settings::instance().get("signature_b64"), "c2lnbg==");
    }

    void ctrlSSaves()
    {
        type("company_name", "Volta SARL");
        QTest::keyClick(&m_app->window(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Settings::instance().get("company_name"), "Volta SARL");
        QCOMPARE(m_app->find("toast")->property("text").toString(), "Paramètres enregistrés.");
    }

    // Tab walks down the form, which follows the focus.
    void tabKeepsTheFocusInView()
    {
        type("company_name", "");
        auto *form = m_app->findAs<QQuickItem>("settingsForm");
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(&m_app->window(), Qt::Key_Tab);
            QQuickItem *focused = m_app->window().activeFocusItem();
            QVERIFY(focused);
            const QRectF shown = focused->mapRectToItem(form, focused->boundingRect());
            QVERIFY2(shown.top() >= 0 && shown.bottom() <= form->height(),
                     qPrintable(QString::number(press)));
        }
        QVERIFY(form->property("contentY").toReal() > 0);
    }

    void anotherDestinationAsksAboutTypedFields_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("Enregistrer") << "saveButton"
                                     << "Volta SARL";
        QTest::newRow("Ne pas enregistrer") << "discardButton"
                                            << "Mon entreprise";
    }

    void anotherDestinationAsksAboutTypedFields()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        type("company_name", "Volta SARL");
        QObject *home = m_app->find("home");
        QVERIFY(QMetaObject::invokeMethod(home, "select", Q_ARG(QVariant, 0)));
        QTRY_COMPARE(m_app->openPopups("QQuickDialog").size(), 1);
        QObject *dialog = m_app->openPopups("QQuickDialog").constFirst();
        QCOMPARE(home->property("currentIndex").toInt(), 5);
        QVERIFY(QMetaObject::invokeMethod(findDescendant(dialog, button), "clicked"));
        QTRY_COMPARE(home->property("currentIndex").toInt(), 0);
        QCOMPARE(Settings::instance().get("company_name"), name);
    }
};

QTEST_MAIN(TestSettingsViews)
#include "test_settings_views.moc"
