/*
 * Tests the base screen. It covers how metrics are read once at construction from the ScreenSize
 * and SystemVersion settings, the exact-match width classes, the base colour and orientation
 * rules, and the toast style each form gets at each screen size. FormScreen fixes the form that
 * displayMessageWithText uses and exposes the protected size fields. Timing tests advance the test
 * clock and watch toasts through QPointer, which turns null once a toast is deleted after its hide
 * delay plus Toast::fadeMs.
 */
#include "ScreenMetrics.h"
#include "YRORootVC.h"
#include "YarroTest.h"
#include "window/Toast.h"

#include <QPointer>

namespace {
// Overrides the form hook, so each instance shows its toasts in the form given at construction.
class FormScreen : public YRORootVC
{
public:
    explicit FormScreen(ToastForm form)
        : m_form(form)
    {
    }
    using YRORootVC::newSCREENH;
    using YRORootVC::newSCREENW;

protected:
    ToastForm toastForm() const override { return m_form; }

private:
    ToastForm m_form;
};

// Formats a size as WxH, the form the ScreenSize setting takes; also labels traces.
QString sizeText(const QSizeF& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}
} // namespace

class YRORootVCTest : public YarroTest {};

TEST_F(YRORootVCTest, LandscapeSizeRule)
{
    struct Case
    {
        QRectF bounds;
        double version;
        double w;
        double h;
    };
    // Bounds are swapped to landscape only below version 8, 7.99 included; from 8.0 on they are
    // taken as given.
    const Case cases[] = {
        {QRectF(0, 0, 320, 568), 7.1, 568, 320}, // portrait bounds before 8 are swapped
        {QRectF(0, 0, 568, 320), 8.0, 568, 320},
        {QRectF(0, 0, 667, 375), 9.0, 667, 375},
        {QRectF(0, 0, 414, 736), 7.99, 736, 414},
    };
    for (const Case& c : cases) {
        const ScreenMetrics m = ScreenMetrics::fromBounds(c.bounds, c.version);
        EXPECT_EQ(m.newSCREENW, c.w) << c.version;
        EXPECT_EQ(m.newSCREENH, c.h) << c.version;
    }
}

TEST_F(YRORootVCTest, AScreenTakesTheSizeOnceWhenMade)
{
    setSetting("ScreenSize", "568x320");
    setSetting("SystemVersion", "7.1.2");
    FormScreen screen(ToastForm::A);
    // The size is read when the screen is built, so changing both settings afterwards leaves the
    // width at 568.
    EXPECT_EQ(screen.newSCREENW, 568);
    EXPECT_EQ(screen.newSCREENH, 320);
    setSetting("ScreenSize", "736x414");
    setSetting("SystemVersion", "9.0");
    EXPECT_EQ(screen.newSCREENW, 568);
}

TEST_F(YRORootVCTest, WidthClassesByExactEquality)
{
    struct Case
    {
        double width;
        WidthClass expected;
        int value;         // the site's value with the unlisted width taking the 736 branch
        int valueFallback; // the same site letting the unlisted width take the 568 branch
    };
    // Classes match only by exact equality, so 667.5 is unlisted like 812; an unlisted width takes
    // the 736 branch unless a fallback class is passed, and W568 gives 125.
    const Case cases[] = {
        {480, WidthClass::W480, 115, 115}, {568, WidthClass::W568, 125, 125}, {667, WidthClass::W667, 135, 135},
        {736, WidthClass::W736, 145, 145}, {812, WidthClass::Unlisted, 145, 125}, {667.5, WidthClass::Unlisted, 145, 125},
    };
    for (const Case& c : cases) {
        const ScreenMetrics m{c.width, 375};
        EXPECT_EQ(m.widthClass(), c.expected) << c.width;
        EXPECT_EQ(m.byWidth(115, 125, 135, 145), c.value) << c.width;
        EXPECT_EQ(m.byWidth(115, 125, 135, 145, WidthClass::W568), c.valueFallback) << c.width;
    }
}

TEST_F(YRORootVCTest, BaseLooksAndOrientations)
{
    FormScreen screen(ToastForm::A);
    screen.loadViewIfNeeded();
    EXPECT_EQ(screen.palette().color(QPalette::Window), QColor(39, 37, 54));
    // Only landscape is supported, with autorotation on, and the grabbed view shows the base
    // colour at its centre.
    EXPECT_EQ(screen.supportedInterfaceOrientations(), unsigned(Orientation::Landscape));
    EXPECT_FALSE(screen.supportedInterfaceOrientations() & Orientation::Portrait);
    EXPECT_TRUE(screen.shouldAutorotate());
    screen.resize(100, 100);
    screen.show();
    EXPECT_EQ(QColor(screen.grab().toImage().pixel(50, 50)), QColor(39, 37, 54));
}

TEST_F(YRORootVCTest, ToastFormsAtEveryWidthClass)
{
    struct Expected
    {
        ToastForm form;
        QSizeF minimum;
        double yOffset;
        double opacity;
        qint64 hideMs;
    };
    struct Case
    {
        QSizeF screen;
        QList<Expected> forms;
    };
    // A and Web have a minimum of half the screen width by 58. A, B and C sit 0.35 of the height
    // below centre (320 x 0.35 = 112, 375 x 0.35 = 131.25) at 0.8 opacity. Web sits 0.1 below at
    // full opacity for 2,500 ms. D sits centred at full opacity.
    const QList<Case> cases = {
        {{480, 320},
         {{ToastForm::A, {240, 58}, 112, 0.8, 2000},
          {ToastForm::B, {}, 112, 0.8, 2000},
          {ToastForm::C, {}, 112, 0.8, 2000},
          {ToastForm::D, {}, 0, 1.0, 2000},
          {ToastForm::Web, {240, 58}, 32, 1.0, 2500}}},
        {{568, 320},
         {{ToastForm::A, {284, 58}, 112, 0.8, 2000},
          {ToastForm::B, {}, 112, 0.8, 2000},
          {ToastForm::C, {}, 112, 0.8, 2000},
          {ToastForm::D, {}, 0, 1.0, 2000},
          {ToastForm::Web, {284, 58}, 32, 1.0, 2500}}},
        {{667, 375},
         {{ToastForm::A, {333.5, 58}, 131.25, 0.8, 2000},
          {ToastForm::B, {}, 131.25, 0.8, 2000},
          {ToastForm::C, {}, 131.25, 0.8, 2000},
          {ToastForm::D, {}, 0, 1.0, 2000},
          {ToastForm::Web, {333.5, 58}, 37.5, 1.0, 2500}}},
        // Offsets are single-precision numbers: 414 x 0.35 is 144.9f, 414 x 0.1 is 41.4f.
        {{736, 414},
         {{ToastForm::A, {368, 58}, double(144.9f), 0.8, 2000},
          {ToastForm::B, {}, double(144.9f), 0.8, 2000},
          {ToastForm::C, {}, double(144.9f), 0.8, 2000},
          {ToastForm::D, {}, 0, 1.0, 2000},
          {ToastForm::Web, {368, 58}, double(41.4f), 1.0, 2500}}},
        {{812, 375},
         {{ToastForm::A, {406, 58}, 131.25, 0.8, 2000},
          {ToastForm::B, {}, 131.25, 0.8, 2000},
          {ToastForm::C, {}, 131.25, 0.8, 2000},
          {ToastForm::D, {}, 0, 1.0, 2000},
          {ToastForm::Web, {406, 58}, 37.5, 1.0, 2500}}},
    };
    for (const Case& c : cases) {
        // Each FormScreen built after this reads the case's size.
        setSetting("ScreenSize", sizeText(c.screen));
        for (const Expected& e : c.forms) {
            SCOPED_TRACE(sizeText(c.screen).toStdString() + " form " + std::to_string(int(e.form)));
            FormScreen screen(e.form);
            const ToastStyle style = YRORootVC::toastStyle(e.form, screen.screenMetrics());
            EXPECT_EQ(style.minimumSize, e.minimum);
            EXPECT_EQ(style.yOffset, e.yOffset);
            EXPECT_DOUBLE_EQ(style.opacity, e.opacity);
            EXPECT_EQ(style.hideAfterMs, e.hideMs);

            screen.resize(c.screen.toSize());
            Toast* toast = screen.displayMessageWithText(QStringLiteral("请检查网络"));
            ASSERT_NE(toast, nullptr);
            // The minimum is floored, since a 333.5-point minimum can only appear as a whole-pixel
            // width of 333 or more.
            EXPECT_GE(toast->width(), std::floor(e.minimum.width()));
            EXPECT_GE(toast->height(), e.minimum.height());
            const QRectF box = toast->geometry();
            // The toast is centred horizontally and moved down by yOffset; the half-point shift
            // and the tolerance of 1 absorb whole-pixel placement.
            EXPECT_NEAR(box.center().x() + 0.5, c.screen.width() / 2, 1);
            EXPECT_NEAR(box.center().y() + 0.5, c.screen.height() / 2 + e.yOffset, 1);
            EXPECT_DOUBLE_EQ(toast->styleOpacity(), e.opacity);
        }
    }
}

TEST_F(YRORootVCTest, FormCOnAnOldSystemStaysOnTheScreen)
{
    // Before 8 the bounds come in portrait (320 x 568); the message still sits 0.35 of the
    // landscape height below the centre, inside the 320-point-high view.
    setSetting("ScreenSize", "568x320");
    setSetting("SystemVersion", "7.1");
    FormScreen screen(ToastForm::C);
    EXPECT_EQ(screen.newSCREENW, 568);
    const ToastStyle style = YRORootVC::toastStyle(ToastForm::C, screen.screenMetrics());
    // 320 x 0.35 = 112 puts the toast centre at 272, and its bottom must stay within the 320-high
    // view.
    EXPECT_EQ(style.yOffset, 112);
    screen.resize(568, 320);
    Toast* toast = screen.displayMessageWithText("x");
    EXPECT_LE(toast->geometry().bottom(), 320);
}

TEST_F(YRORootVCTest, EachMessageHidesTwoSecondsAfterItsOwnCall)
{
    FormScreen screen(ToastForm::B);
    screen.resize(667, 375);
    QPointer<Toast> first = screen.displayMessageWithText("one");
    advance(1000);
    QPointer<Toast> second = screen.displayMessageWithText("two");
    EXPECT_TRUE(first && second);
    // The first toast hides at 2,000 ms plus the fade; the second, shown at 1,000 ms, hides at
    // 3,000 plus the fade, so only the first is gone here.
    advance(1000 + Toast::fadeMs);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
    advance(1000);
    EXPECT_TRUE(second.isNull());
}

TEST_F(YRORootVCTest, TheWebMessageStaysTwoAndAHalfSeconds)
{
    QWidget webView;
    webView.resize(375, 600);
    // This overload takes any parent widget, form and screen size; Web hides after 2,500 ms, so
    // the toast lives until one millisecond before 2,500 + fadeMs and is gone on that millisecond.
    QPointer<Toast> toast = YRORootVC::displayMessageWithText(&webView, "网络不给力", ToastForm::Web, {667, 375});
    advance(2500 + Toast::fadeMs - 1);
    EXPECT_FALSE(toast.isNull());
    advance(1);
    EXPECT_TRUE(toast.isNull());
}

TEST_F(YRORootVCTest, ADismissedScreenTakesItsToastsWithIt)
{
    auto* screen = new FormScreen(ToastForm::D);
    QPointer<Toast> toast = screen->displayMessageWithText("x");
    delete screen;
    // The toast goes with its screen, so the pointer is null straight after delete, before any
    // hide timer runs.
    EXPECT_TRUE(toast.isNull());
    advance(3000); // the timed hide has nothing left to do
}
