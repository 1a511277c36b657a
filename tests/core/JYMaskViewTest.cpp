#include "JYMaskView.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/Button.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace {
// A white page with a mask over it, as a screen puts one behind a pop-up.
struct Page
{
    QWidget page;
    JYMaskView* mask;

    explicit Page(QSize size = QSize(568, 320))
    {
        page.resize(size);
        page.setAutoFillBackground(true);
        page.setPalette(QPalette(Qt::white));
        mask = new JYMaskView(QRectF(QPointF(0, 0), QSizeF(size)), &page);
        page.show();
    }
    QColor at(int x, int y) { return QColor(page.grab().toImage().pixel(x, y)); }
};

// White under black at opacity 0.7.
const QColor dimmedWhite(77, 77, 77);

// A tap where a finger would land: on the top-most widget under the point that takes touches.
void tapThrough(QWidget* root, QPoint pos)
{
    QWidget* target = root->childAt(pos);
    if (!target)
        target = root;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(root, pos));
}
} // namespace

class JYMaskViewTest : public YarroTest {};

TEST_F(JYMaskViewTest, ANewMaskDimsEverything)
{
    Page p;
    EXPECT_EQ(p.mask->maskColor(), QColor::fromRgbF(0, 0, 0, 0.7f));
    EXPECT_TRUE(p.mask->transparentPaths().isEmpty());
    for (QPoint point : {QPoint(0, 0), QPoint(284, 160), QPoint(567, 319)})
        EXPECT_TRUE(colorNear(p.at(point.x(), point.y()), dimmedWhite)) << point.x() << "," << point.y();
}

TEST_F(JYMaskViewTest, TheMaskColourCanBeChanged)
{
    Page p;
    p.mask->setMaskColor(QColor(39, 37, 54, int(0.7 * 255)));
    // 0.7 of the colour over 0.3 of white.
    const QColor expected(int(39 * 0.7 + 255 * 0.3), int(37 * 0.7 + 255 * 0.3), int(54 * 0.7 + 255 * 0.3));
    EXPECT_TRUE(colorNear(p.at(100, 100), expected)) << p.at(100, 100).name().toStdString();
}

TEST_F(JYMaskViewTest, HolesShowTheContentAndOverlapsAreDimmedAgain)
{
    Page p;
    p.mask->addTransparentRect(QRectF(100, 100, 100, 100));
    p.mask->addTransparentRect(QRectF(150, 150, 100, 100));
    p.mask->addTransparentOvalRect(QRectF(400, 50, 60, 60));
    p.mask->addTransparentRoundedRect(QRectF(300, 200, 80, 80), 10);
    p.mask->addTransparentRoundedRectByRoundingCorners(QRectF(20, 250, 60, 60), BezierPath::TopLeft, QSizeF(20, 20));
    p.mask->addTransparentPath(BezierPath::rect(QRectF(600, 0, 50, 50))); // outside the bounds
    EXPECT_EQ(p.mask->transparentPaths().size(), 6);

    struct Probe
    {
        QPoint point;
        bool clear;
    };
    const Probe probes[] = {
        {{120, 120}, true},  // first hole only
        {{175, 175}, false}, // both holes: dimmed again
        {{230, 230}, true},  // second hole only
        {{430, 80}, true},   // oval centre
        {{401, 51}, false},  // oval's bounding corner
        {{340, 240}, true},  // rounded rectangle
        {{301, 201}, false}, // its rounded corner
        {{21, 251}, false},  // the one rounded corner
        {{78, 252}, true},   // a square corner of the same hole
        {{50, 10}, false},   // plain dimmed area
    };
    for (const Probe& probe : probes) {
        const QColor c = p.at(probe.point.x(), probe.point.y());
        EXPECT_TRUE(colorNear(c, probe.clear ? QColor(Qt::white) : dimmedWhite))
            << probe.point.x() << "," << probe.point.y() << " " << c.name().toStdString();
    }

    p.mask->reset();
    EXPECT_TRUE(p.mask->transparentPaths().isEmpty());
    EXPECT_TRUE(colorNear(p.at(120, 120), dimmedWhite));
}

TEST_F(JYMaskViewTest, ResizingReDimsTheNewBounds)
{
    Page p(QSize(667, 375));
    p.mask->setFrame(QRectF(0, 0, 300, 200));
    p.mask->setFrame(QRectF(0, 0, 667, 375));
    flushEvents();
    EXPECT_EQ(p.mask->overlayPath().boundingRect(), QRectF(0, 0, 667, 375));
    EXPECT_TRUE(colorNear(p.at(600, 350), dimmedWhite));
}

namespace {
// A page that counts the mouse events that reach it.
class CountingPage : public QWidget
{
public:
    int events = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++events; }
    void mouseReleaseEvent(QMouseEvent*) override { ++events; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++events; }
    void mouseMoveEvent(QMouseEvent*) override { ++events; }
    void wheelEvent(QWheelEvent*) override { ++events; }
};
} // namespace

TEST_F(JYMaskViewTest, NoTouchGetsThroughNotEvenInAHole)
{
    CountingPage page;
    page.resize(568, 320);
    page.setMouseTracking(true);
    auto* button = new Button(&page);
    button->setGeometry(100, 100, 80, 40);
    int taps = 0;
    button->setTapAction([&] { ++taps; });
    auto* mask = new JYMaskView(QRectF(0, 0, 568, 320), &page);
    mask->setMouseTracking(true);
    mask->addTransparentRect(QRectF(90, 90, 100, 60)); // the button shows through
    page.show();
    EXPECT_EQ(page.childAt(140, 120), mask);
    // Presses, double presses, moves and the wheel, in a hole and outside: none passes the mask,
    // neither to the button beneath nor to the page that holds both.
    for (QPoint point : {QPoint(140, 120), QPoint(10, 10)}) {
        tapThrough(&page, point);
        QTest::mouseDClick(mask, Qt::LeftButton, {}, point);
        QTest::mouseMove(mask, point + QPoint(3, 3));
        QWheelEvent wheel(QPointF(point), QPointF(page.mapToGlobal(point)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mask, &wheel);
    }
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(page.events, 0);
    EXPECT_TRUE(colorNear(QColor(page.grab().toImage().pixel(95, 95)), page.palette().color(QPalette::Window)));
    // Without the mask the same tap lands.
    delete mask;
    tapThrough(&page, QPoint(140, 120));
    EXPECT_EQ(taps, 1);
    tapThrough(&page, QPoint(10, 10));
    EXPECT_GT(page.events, 0);
}
