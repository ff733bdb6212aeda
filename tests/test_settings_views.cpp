/*
 * Drives the settings page of a real application window with Qt Test: tests type, press keys and
 * send signals to QML objects found by name, then check both what the page shows and what Settings
 * or the store holds. A fresh window is built before a test and destroyed after it, opened on the
 * settings page with a known signature already stored. The helpers find objects in that window
 * again on each call, because pages are created and destroyed as the person navigates. Much of the
 * work finishes after the call that starts it, so the tests poll for a result before they read
 * state that depends on it.
 */
#include "app_window.h"
#include "await.h"
#include "backup_service.h"
#include "clock.h"
#include "db.h"
#include "file_dialog.h"
#include "issued_documents.h"
#include "maker_contacts.h"
#include "pdf_service.h"
#include "qml_ui.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "startup.h"
#include "test_main.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Encodes the image in memory: the buffer writes straight into the returned array, so no temporary
// file is needed. An image that cannot be saved, such as a null one, gives an empty array.
QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A logo and a round stamp as a small firm would have them.
QImage logo()
{
    QImage image(160, 160, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled first. The corners cut off by the
    // rounded rectangle then stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x0D, 0x3B, 0x8C));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(image.rect(), 30, 30);
    // The pen was switched off so that the rectangle has no outline. Text is drawn with the pen,
    // so without a new one the letters would not appear.
    painter.setPen(QColor(0xFF, 0xC1, 0x07));
    QFont font;
    font.setPixelSize(72);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, "EK");
    return image;
}

// Unlike the logo this image has an opaque white ground. Both circles are centred on (100, 100),
// and the outer one reaches from 10 to 190, which leaves room for its 6 pixel pen inside the 200
// pixel square.
QImage stamp()
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1E, 0x4F, 0xC8), 6));
    painter.drawEllipse(QRectF(10, 10, 180, 180));
    painter.drawEllipse(QRectF(30, 30, 140, 140));
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, "ÉLECTRO\nKIVU\nGoma");
    return image;
}

} // namespace

// The settings page and the signature pad as the person uses them: the pad
// drawn with the mouse, the keyboard, and the question when leaving.
class TestSettingsViews : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() and released by cleanup(). Pointers taken from the window's objects must
    // not be kept past either of them.
    std::unique_ptr<AppWindow> m_app;

    // Returns the instance that the window's own QML engine holds, so a test and the page act on
    // the same object. It belongs to the engine and goes with it.
    BackupService *backupService() const
    {
        return m_app->application()->engine()->singletonInstance<BackupService *>(
            qmlTypeId("Velmor", 1, 0, "AppBackup"));
    }

    // The view that holds the pages. Its depth is 1 with the settings page alone and 2 with the
    // pad pushed over it; busy is true while a transition runs.
    QQuickItem *stack() const { return m_app->root()->property("stack").value<QQuickItem *>(); }

    // Emits the button's signal by name instead of moving the mouse, so it also works for a button
    // scrolled out of view, and nothing lying over the button can stop it. A failed check here
    // returns from this helper only; the calling test is marked as failed but carries on.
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
        // The pad moves while the page slides in. Mapping its coordinates before the transition
        // ends would send the mouse to the wrong place.
        QTRY_VERIFY(!stack()->property("busy").toBool());
        auto *pad = m_app->findAs<QQuickItem>("pad");
        const QPoint start = pad->mapToScene({40, 60}).toPoint();
        QTest::mousePress(&m_app->window(), Qt::LeftButton, {}, start);
        // The ten moves go right by 20 pixels at a time while the height cycles through 15, 30 and
        // 0. The tenth lands on (200, 15), exactly where the button is then released, so the
        // stroke is 200 pixels wide from press to release.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&m_app->window(), start + QPoint(step * 20, (step % 3) * 15));
        QTest::mouseRelease(&m_app->window(), Qt::LeftButton, {}, start + QPoint(200, 15));
        QVERIFY(!pad->property("empty").toBool());
    }

    // Replaces the content of a field through real key events, so the page sees it as typed by a
    // person. Selecting everything first makes the first key overwrite the old text. With an empty
    // text no key is sent: the field only takes the focus and keeps its value. Characters must be
    // within Latin-1, since toLatin1() gives 0 for the others.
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
    // Qt Test calls this before each test function and each data row, so no test depends on the
    // window left by another.
    void init()
    {
        m_app = std::make_unique<AppWindow>();
        QVERIFY(m_app->showAndWaitForFrame());
        // A known value that the pad tests compare against to tell whether the signature was
        // replaced. It is stored before the settings page is opened, so the page is built with it
        // in place.
        Settings::instance().set("signature_b64", "c2lnbg==");
        QObject *home = m_app->find("home");
        // Destination 6 is the settings page. It is created on selection, hence the wait for its
        // form before a test starts.
        QVERIFY(QMetaObject::invokeMethod(home, "select", Q_ARG(QVariant, 6)));
        QTRY_VERIFY(m_app->find("settingsForm"));
    }

    // Runs after a failed test too. Handing the clock an empty value ends any time fixed by a
    // test, which would otherwise leak into the next one.
    void cleanup()
    {
        m_app.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    // The drawing crosses from the pad to the settings as PNG bytes.
    void aSignatureDrawnOnThePadIsStored()
    {
        drawOnThePad();
        click("validateButton");
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        // The pad may close before the new value is stored, so the value is polled and not
        // compared once.
        QTRY_VERIFY(Settings::instance().get("signature_b64") != "c2lnbg==");
        const QByteArray png
            = QByteArray::fromBase64(Settings::instance().get("signature_b64").toLatin1());
        const QImage image = QImage::fromData(png, "PNG");
        QVERIFY(!image.isNull());
        // The corner pixel shows that the ground of the drawing is transparent and not white.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // The image follows the extent of the stroke: 200 pixels between press and release, plus
        // 19 around it.
        QCOMPARE(image.width(), 200 + 19);
    }

    void leavingThePadKeepsTheSignature_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Escape") << false;
        QTest::newRow("Effacer, then validate") << true;
    }

    // Covers two ways out that must not touch the stored signature: Escape, which abandons a
    // stroke, and validating a pad that was cleared, which must not store an empty drawing over
    // the old one.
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
        // Compared once, without polling: the save must be finished by the time the key event
        // returns.
        QCOMPARE(Settings::instance().get("company_name"), "Volta SARL");
        QCOMPARE(m_app->find("toast")->property("text").toString(), "Paramètres enregistrés.");
    }

    // A field another workstation changed since the page opened: the save
    // asks whose value stays, and the field shows the other's when chosen.
    void aFieldChangedElsewhereShowsTheOthersValueWhenChosen()
    {
        type("tax_percent", "20");
        // Plays the other workstation. The value is changed by SQL and not through Settings, so
        // the save has to discover the change by itself. An UPDATE alters an existing row only, so
        // the key must already be in the table.
        AppDb::withStore(AppDb::instance().address(), [](AppDb &there) {
            there.execute("UPDATE settings SET value = '18' WHERE key = 'tax_percent'");
        });
        QTest::keyClick(&m_app->window(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(m_app->openPopups().size(), 1);
        QQuickItem *reload = nullptr;
        // The choices are list delegates without a name to find them by, so the one wanted is
        // recognised by its type and the start of its label.
        for (QObject *row : descendants(m_app->openPopups().constFirst())) {
            if (row->inherits("QQuickItemDelegate")
                && row->property("text").toString().startsWith("Recharger"))
                reload = qobject_cast<QQuickItem *>(row);
        }
        QVERIFY(reload);
        QVERIFY(QMetaObject::invokeMethod(reload, "clicked"));
        auto *field = m_app->findAs<QQuickItem>("tax_percent");
        // 20 was typed here and 18 written elsewhere. Choosing to reload must bring 18 to the
        // field as well as to Settings, or the next save would put the 20 back.
        QTRY_COMPARE(field->property("editor").value<QQuickItem *>()->property("text").toString(),
                     "18");
        QCOMPARE(Settings::instance().get("tax_percent"), "18");
    }

    // The footer names the maker's web site as it is written for people,
    // not its address.
    void footerShowsTheWebSiteAsWritten()
    {
        const QString footer = m_app->find("footer")->property("text").toString();
        // The leading line break requires the site to stand alone on the last line of the footer.
        QVERIFY2(footer.endsWith("\n" + MakerContacts::configured().websiteText),
                 qPrintable(footer));
        QVERIFY2(!footer.contains("https://"), qPrintable(footer));
    }

    // Tab walks down the form, which follows the focus.
    void tabKeepsTheFocusInView()
    {
        // An empty text changes nothing; the call only puts the focus on this field as the
        // starting point.
        type("company_name", "");
        auto *form = m_app->findAs<QQuickItem>("settingsForm");
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(&m_app->window(), Qt::Key_Tab);
            QQuickItem *focused = m_app->window().activeFocusItem();
            QVERIFY(focused);
            // Mapped to the form itself and not to its content, so the scroll position is already
            // counted in: with contentY at 500, an item 900 down the content lands at 400. Between
            // 0 and the form's height means fully in view vertically.
            const QRectF shown = focused->mapRectToItem(form, focused->boundingRect());
            QVERIFY2(shown.top() >= 0 && shown.bottom() <= form->height(),
                     qPrintable(QString::number(press)));
        }
        // Without this the test would also pass on a form short enough to need no scrolling.
        QVERIFY(form->property("contentY").toReal() > 0);
    }

    // Pictures of the page filled in, of the pad with a signature and of a
    // quote made afterwards, written to the folder named by VELMOR_SCREENSHOTS
    // (skipped without it).
    // On a server, a TLS mode weaker than verify-full says what it risks;
    // verify-full says where the certificate it checks against goes.
    void aWeakTlsModeIsWarnedOnThePage()
    {
        // Switches the page from the local database to a server, which brings up the connection
        // fields. The checks that follow expect verify-full to be the mode selected at first.
        QVERIFY(QMetaObject::invokeMethod(m_app->find("engineChoice"), "chosen", Q_ARG(int, 1)));
        auto *warning = m_app->findAs<QQuickItem>("tlsWarning");
        auto *certificate = m_app->findAs<QQuickItem>("certificatePlace");
        QVERIFY(warning && certificate);
        QTRY_VERIFY(certificate->isVisible());
        QVERIFY(!warning->isVisible());
        // The index is looked up by the mode's name, so reordering the list of modes does not
        // break the test.
        QVERIFY(QMetaObject::invokeMethod(
            m_app->find("tlsField"), "chosen",
            Q_ARG(int, int(ServerAddress::tlsModes().indexOf(QStringLiteral("prefer"))))));
        QTRY_VERIFY(warning->isVisible());
        QCOMPARE(warning->property("text").toString(),
                 "Avec ce mode, un poste qui se fait passer pour le serveur peut lire le mot de "
                 "passe et les données.");
        QVERIFY(!certificate->isVisible());
    }

    // Takes pictures for a person to look at, with few checks of its own. The steps build on one
    // another: the identity is stored first, then the signature is drawn, and the quote comes
    // last. Moving a step changes the pictures after it.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VELMOR_SCREENSHOTS names no folder");
        QDir().mkpath(folder);
        // Saves the window as it stands under the given name. A failed check in this lambda leaves
        // the lambda only, so the remaining pictures are still attempted.
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400); // transitions and images
            QVERIFY(m_app->window().grabWindow().save(folder + "/" + name + ".png"));
        };
        Settings::instance().setMany({
            {"company_name", "Électro Kivu SARL"},
            {"company_slogan", "Électricité · Solaire · Vidéosurveillance"},
            {"company_address", "12, avenue du Lac, Himbi, Goma"},
            {"company_phone", "+243 990 000 001 / +243 810 000 002"},
            {"company_email", "contact@electro-kivu.example"},
            {"company_website", "www.electro-kivu.example"},
            {"company_legal", "RCCM CD/GOM/RCCM/21-B-00123 · Id. Nat. 5-93-N12345K"},
            {"logo_b64", QString::fromLatin1(pngOf(logo()).toBase64())},
            {"stamp_b64", QString::fromLatin1(pngOf(stamp()).toBase64())},
            {"contingency_mode", "amount"},
            {"contingency_value", "50"},
            {"labor_value", "15"},
            {"footer_note", "Equity BCDC 00012-0456789-01 · M-Pesa +243 990 000 001"},
            {"rate_CDF", "2800"},
            {"rate_EUR", "0,92"},
            {"rate_XAF", "605"},
        });
        // The shell reads the page afresh.
        QVERIFY(QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 0)));
        // The old form must be gone before the page is selected again; otherwise the next wait
        // could be satisfied by the old form, which was built before these values were stored.
        QTRY_VERIFY(!m_app->find("settingsForm"));
        QVERIFY(QMetaObject::invokeMethod(m_app->find("home"), "select", Q_ARG(QVariant, 6)));
        QTRY_VERIFY(m_app->find("settingsForm"));

        click("drawButton");
        QTRY_VERIFY(m_app->find("pad"));
        QTRY_VERIFY(!stack()->property("busy").toBool());
        auto *pad = m_app->findAs<QQuickItem>("pad");
        // Draws a curve given as a function of t from 0 to 1: pressed at 0, moved in equal steps,
        // released at 1. With 120 steps t grows by 1/120 at a time. Points are in the pad's
        // coordinates and mapped to the window here. The number of steps must be at least 1.
        const auto stroke = [&](const std::function<QPointF(double)> &at, int steps) {
            QTest::mousePress(&m_app->window(), Qt::LeftButton, {},
                              pad->mapToScene(at(0)).toPoint());
            for (int step = 1; step <= steps; ++step)
                QTest::mouseMove(&m_app->window(),
                                 pad->mapToScene(at(double(step) / steps)).toPoint());
            QTest::mouseRelease(&m_app->window(), Qt::LeftButton, {},
                                pad->mapToScene(at(1)).toPoint());
        };
        // Positions are fractions of the pad's size, so the drawing keeps its place whatever the
        // size of the window; only the loops have fixed heights in pixels.
        const double w = pad->width(), h = pad->height();
        stroke(
            [&](double t) {
                return QPointF(w * (0.2 + 0.45 * t) + 30 * std::sin(t * 20),
                               h * 0.5 - 60 * std::sin(t * 10) * (1 - t) + 40 * std::cos(t * 20));
            },
            120);
        // An underline that rises slightly, from 0.18 of the width at 0.68 of the height to 0.73
        // of the width, 20 pixels higher.
        stroke([&](double t) { return QPointF(w * (0.18 + 0.55 * t), h * 0.68 - 20 * t); }, 30);
        shoot("signature-pad");
        click("validateButton");
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        shoot("settings-top");
        auto *form = m_app->findAs<QQuickItem>("settingsForm");
        form->setProperty("contentY", 560);
        shoot("settings-defaults");
        // Content height less visible height is the furthest scroll position: 2000 of content in a
        // form of 700 gives 1300. It is worked out again before the later pictures because the
        // content can change height in between.
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        shoot("settings-rates");
        // Waits for the copy to end, so that the picture does not catch the backup section halfway
        // through.
        test::await(backupService()->makeDailyCopyIfDue());
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        shoot("settings-backup");
        QVERIFY(QMetaObject::invokeMethod(m_app->find("engineChoice"), "chosen", Q_ARG(int, 1)));
        for (const auto &[field, text] :
             {std::pair {"hostField", "serveur.electro-kivu.lan"},
              std::pair {"databaseField", "velmor"}, std::pair {"userField", "marie"}})
            QMetaObject::invokeMethod(m_app->find(field), "edit", Q_ARG(QVariant, QString(text)));
        QTest::qWait(100);
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        shoot("settings-database");
        // A daily copy may still be running, and begin() has to succeed on the next line.
        QTRY_COMPARE(backupService()->work(), BackupWork::none);
        // Only puts the service in its restoring state so that the message appears; no data is
        // replaced. The matching finish() ends that state once the picture is taken.
        QVERIFY(backupService()->begin(BackupWork::restore));
        shoot("restoring");
        backupService()->finish();

        Quote quote;
        quote.number = "DEV-2026-0007";
        quote.date = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
        quote.clientName = "Hôtel des Volcans";
        quote.clientAddress = "Boulevard Kanyamuhanga, Goma";
        quote.subject = "Installation solaire 5 kWc";
        quote.currency = "USD";
        quote.laborValue = 15;
        quote.contingencyMode = AmountMode::amount;
        quote.contingencyValue = 50;
        quote.taxPercent = 16;
        quote.items
            = {line("Panneau solaire 550 W monocristallin", 10, 145),
               line("Onduleur hybride 5 kW", 1, 980), line("Batterie lithium 5 kWh", 2, 1350)};
        QByteArray pdf = PdfService::build(quote, DocType::quote);
        // The document reads from this device after load() returns, so the buffer and its bytes
        // must outlive it. Being declared first, they are destroyed last.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QCOMPARE(document.status(), QPdfDocument::Status::Ready);
        // Page sizes are in points of 1/72 inch, and 1.2 pixels are drawn per point: an A4 page of
        // 595 by 842 points becomes about 714 by 1010 pixels.
        const QSizeF page = document.pagePointSize(0) * 1.2;
        QVERIFY(document.render(0, page.toSize()).save(folder + "/quote-with-identity.png"));
    }

    // After a restore no page shows the data that was replaced: the pages
    // pushed over the shell close and the page shown reads the store again.
    void aRestoreShowsTheRestoredData()
    {
        QTemporaryDir other;
        const QString shown = m_app->dataFolder();
        // Makes the backup by pointing the application's own store at a second folder, writing a
        // recognisable name there and coming back. Settings must be loaded after each switch, or
        // it would still hold the values of the store just left.
        AppDb::instance().init(other.path());
        Settings::instance().load();
        Settings::instance().set("company_name", "Entreprise sauvegardée");
        AppDb::instance().init(shown);
        Settings::instance().load();
        // Kept only to compare addresses later: a different form proves that the page was rebuilt
        // and not merely left in place.
        QObject *pageBefore = m_app->find("settingsForm");
        click("drawButton");
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);

        BackupService *backup = backupService();
        // The file is staged first, and what stage() yields is what restore() takes. Both are
        // awaited, so the data has been replaced when the checks on the page begin.
        test::await(backup->restore(
            test::await(backup->stage(QDir(other.path()).filePath("velmor.db")))));

        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_VERIFY(m_app->find("settingsForm") && m_app->find("settingsForm") != pageBefore);
        auto *field = m_app->findAs<QQuickItem>("company_name");
        QCOMPARE(field->property("text").toString(), "Entreprise sauvegardée");
    }

    // While a restore runs the window takes no input: a modal message over
    // everything, and the buttons under it do nothing; the section says what
    // runs.
    void theWindowTakesNoInputWhileRestoring()
    {
        BackupService *backup = backupService();
        QTRY_COMPARE(backup->work(), BackupWork::none); // once the daily copy is written
        QVERIFY(backup->begin(BackupWork::restore));
        QObject *restoring = m_app->find("restoring");
        QTRY_VERIFY(restoring->property("opened").toBool());
        QVERIFY(restoring->property("modal").toBool());
        QCOMPARE(m_app->find("backupWork")->property("text").toString(), "Restauration en cours…");
        // A real mouse click is needed here, since click() emits the signal directly and would
        // pass under the modal message. The position is checked to lie inside the window first; a
        // click outside would do nothing for the wrong reason and prove nothing.
        const QPoint draw = centreOf(m_app->findAs<QQuickItem>("drawButton"));
        QVERIFY(QRect(QPoint(), m_app->window().size()).contains(draw));
        QTest::mouseClick(&m_app->window(), Qt::LeftButton, {}, draw);
        m_app->press(Qt::Key_Escape);
        // There is no event to wait for when nothing should happen, so a fixed pause gives a
        // wrongly opened pad the time to show up.
        QTest::qWait(100);
        QCOMPARE(stack()->property("depth").toInt(), 1); // the signature pad did not open
        QVERIFY(restoring->property("visible").toBool());
        backup->finish();
        QTRY_VERIFY(!restoring->property("visible").toBool());
    }

    // The question before a restore, as the window shows it, names what was
    // issued since the backup; "Annuler" leaves the data as it is.
    void theQuestionBeforeARestoreNamesWhatItRemoves()
    {
        // Fixes the year that appears in the document numbers expected below.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        issuedInvoice();
        QTemporaryDir stick;
        const QString backup = QDir(stick.path()).filePath("Velmor-sauvegarde-2026-03-03.db");
        // The copy holds the first invoice only. The two invoices and the credit note issued after
        // it are what the question must list: FAC-2026-0002, FAC-2026-0003 and AV-2026-0001, but
        // not FAC-2026-0001.
        test::await(backupService()->saveCopy(backup));
        issuedInvoice();
        issuedInvoice();
        issuedCreditNote();
        QTRY_COMPARE(backupService()->work(), BackupWork::none); // the daily copy
        auto *form = m_app->findAs<QQuickItem>("settingsForm");
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());

        click("restoreBackupButton");
        QTRY_VERIFY(shownFileDialog());
        shownFileDialog()->selectFile(backup);
        // accept() is protected in QFileDialog but public in QDialog. The call goes through the
        // base class and, being virtual, still runs the file dialog's version.
        static_cast<QDialog *>(shownFileDialog())->accept();

        QTRY_COMPARE(m_app->openPopups("QQuickDialog").size(), 1);
        QObject *question = m_app->openPopups("QQuickDialog").constFirst();
        QVERIFY(question->property("message").toString().contains(
            "\n\nLes factures FAC-2026-0002, FAC-2026-0003 et l'avoir AV-2026-0001 émis depuis "
            "cette sauvegarde seront retirés ; leurs numéros ne seront pas redonnés.\n\n"));
        m_app->shootIfAsked("restore-question");
        QVERIFY(QMetaObject::invokeMethod(findDescendant(question, "cancelButton"), "clicked"));
        QTRY_COMPARE(backupService()->work(), BackupWork::none);
        // All three invoices remain: the one in the backup and the two issued after it.
        QCOMPARE(issuedNumbers(AppDb::instance()).invoices.size(), 3);
    }

    // Pairs the button pressed in the question with the company name expected in Settings
    // afterwards: the typed one when saving, the one that stood before typing when discarding.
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
        // The shell must stay on the settings page until the question is answered; the move to
        // destination 0 comes only after the button.
        QCOMPARE(home->property("currentIndex").toInt(), 6);
        QVERIFY(QMetaObject::invokeMethod(findDescendant(dialog, button), "clicked"));
        QTRY_COMPARE(home->property("currentIndex").toInt(), 0);
        QCOMPARE(Settings::instance().get("company_name"), name);
    }

    // Closing the window asks as well; the window stays until the answer, and
    // closing again closes it all the same.
    void closingTheWindowAsksAboutTypedFields()
    {
        // With nothing typed there is nothing to ask, so the window closes at once.
        m_app->window().close();
        QVERIFY(!m_app->window().isVisible());

        // The closed window is replaced by a new one for the second half. It is released first
        // because assigning in init() would build the new window while the old one still existed.
        m_app.reset();
        init();
        type("company_name", "Volta SARL");
        m_app->window().close();
        // The close was refused: the window is still there with the question over it.
        QVERIFY(m_app->window().isVisible());
        QTRY_COMPARE(m_app->openPopups("QQuickDialog").size(), 1);
        QObject *dialog = m_app->openPopups("QQuickDialog").constFirst();
        QVERIFY(QMetaObject::invokeMethod(findDescendant(dialog, "saveButton"), "clicked"));
        QTRY_COMPARE(Settings::instance().get("company_name"), "Volta SARL");
        m_app->window().close();
        QVERIFY(!m_app->window().isVisible());
    }
};

// The class is declared in a source file, so the code generated by moc has to be included below,
// after the full definition of the class.
VELMOR_TEST_MAIN(TestSettingsViews)
#include "test_settings_views.moc"
