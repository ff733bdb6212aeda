#include "main.h"
#include "signature_pad.h"
#include "test_main.h"

#include <QImage>
#include <QPolygonF>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmor;

Q_DECLARE_METATYPE(QList<QPoint>)

namespace {

const QColor navy(0x0D, 0x1B, 0x4C);

// Transparent room around the strokes in the picture: the margin and half the pen.
constexpr qreal border = SignaturePad::exportMargin + SignaturePad::inkWidth / 2;

} // namespace

// The pad as a hand uses it: strokes drawn with the mouse, exported as a PNG.
class TestSignaturePad : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQuickWindow> m_window;
    SignaturePad *m_pad = nullptr;

    // A stroke through `points`, pressed at the first and released at the last.
    void draw(const QList<QPoint> &points)
    {
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, points.first());
        for (const QPoint &point : points.sliced(1))
            QTest::mouseMove(m_window.get(), point);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, points.last());
    }

private slots:
    void init()
    {
        registerQmlTypes();
        m_window = std::make_unique<QQuickWindow>();
        // Room beside and under the pad, where a stroke may wander.
        m_window->resize(600, 300);
        m_pad = new SignaturePad(m_window->contentItem());
        m_pad->setSize({400, 200});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void strokeGivesNavyInkOnTransparency_data()
    {
        QTest::addColumn<QList<QPoint>>("points");
        QTest::newRow("across") << QList<QPoint> {{50, 100}, {120, 100}, {200, 100}, {350, 100}};
        QTest::newRow("down") << QList<QPoint> {{60, 20}, {60, 90}, {60, 180}};
        QTest::newRow("slanting") << QList<QPoint> {{40, 40}, {80, 80}, {120, 120}, {160, 160}};
        QTest::newRow("tap") << QList<QPoint> {{200, 100}};
    }

    // The picture covers the strokes and a small margin, with the points of
    // the stroke in navy and the corners left transparent.
    void strokeGivesNavyInkOnTransparency()
    {
        QFETCH(QList<QPoint>, points);
        QSignalSpy emptyChanged(m_pad, &SignaturePad::emptyChanged);
        draw(points);
        QVERIFY(!m_pad->isEmpty());
        QCOMPARE(emptyChanged.size(), 1);

        const QImage image = QImage::fromData(m_pad->toPng(), "PNG");
        QVERIFY(!image.isNull());
        QVERIFY(image.hasAlphaChannel());
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        QPolygonF stroke;
        for (const QPoint &point : points)
            stroke << point;
        const QRectF covered = stroke.boundingRect();
        QCOMPARE(image.width(), qCeil((covered.width() + 2 * border) * ratio));
        QCOMPARE(image.height(), qCeil((covered.height() + 2 * border) * ratio));

        for (const QPoint corner :
             {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
              QPoint(image.width() - 1, image.height() - 1)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        // Collinear points lie on the smoothed stroke.
        const QPointF origin = covered.topLeft() - QPointF(border, border);
        for (const QPoint &point : points) {
            const QPointF inPicture = (QPointF(point) - origin) * ratio;
            QCOMPARE(image.pixelColor(qFloor(inPicture.x()), qFloor(inPicture.y())), navy);
        }
    }

    void inkOutsideThePadIsCutOff_data()
    {
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QRectF>("kept"); // the stroke's part within the pad
        QTest::newRow("out at the right") << QList<QPoint> {{300, 100}, {450, 100}, {580, 100}}
                                          << QRectF(QPointF(300, 100), QPointF(400, 100));
        QTest::newRow("out at the bottom, and back")
            << QList<QPoint> {{100, 150}, {100, 280}, {160, 280}, {160, 150}}
            << QRectF(QPointF(100, 150), QPointF(160, 200));
    }

    // A stroke that leaves the pad shows only its part within the pad, on
    // screen and in the picture, which covers that part alone.
    void inkOutsideThePadIsCutOff()
    {
        QFETCH(QList<QPoint>, points);
        QFETCH(QRectF, kept);
        draw(points);

        const QImage screen = m_window->grabWindow();
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        for (const QPoint &point : points) {
            const QColor shown = screen.pixelColor((QPointF(point) * ratio).toPoint());
            QCOMPARE(shown == navy, m_pad->contains(point));
        }

        const QImage image = QImage::fromData(m_pad->toPng(), "PNG");
        const QRectF area = kept.adjusted(-border, -border, border, border)
                                .intersected(m_pad->boundingRect().adjusted(
                                    -SignaturePad::exportMargin, -SignaturePad::exportMargin,
                                    SignaturePad::exportMargin, SignaturePad::exportMargin));
        QCOMPARE(image.width(), qCeil(area.width() * ratio));
        QCOMPARE(image.height(), qCeil(area.height() * ratio));
        // Nothing but the margin lies beyond the pad's edges.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QPointF onPad = area.topLeft() + QPointF(x + 0.5, y + 0.5) / ratio;
                if (!m_pad->boundingRect().contains(onPad))
                    QCOMPARE(qAlpha(image.pixel(x, y)), 0);
            }
        }
    }

    void emptyOrClearedPadGivesNothing()
    {
        QVERIFY(m_pad->isEmpty());
        QVERIFY(m_pad->toPng().isEmpty());
        draw({{10, 10}, {100, 50}});
        QSignalSpy emptyChanged(m_pad, &SignaturePad::emptyChanged);
        m_pad->clear();
        QVERIFY(m_pad->isEmpty());
        QCOMPARE(emptyChanged.size(), 1);
        QVERIFY(m_pad->toPng().isEmpty());
    }

    // Strokes after a clear start a new drawing: nothing of the cleared one
    // is left in the picture.
    void clearedStrokesLeaveThePicture()
    {
        draw({{10, 10}, {390, 190}});
        m_pad->clear();
        draw({{100, 100}, {140, 100}});
        const QImage image = QImage::fromData(m_pad->toPng(), "PNG");
        QCOMPARE(image.height(), qCeil(2 * border * m_window->effectiveDevicePixelRatio()));
    }
};

VELMOR_TEST_MAIN(TestSignaturePad)
#include "test_signature_pad.moc"
