#include "YarroTest.h"
#include "views/Label.h"
#include "views/OpacityEffect.h"
#include "views/View.h"
#include "window/DisplayScale.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QBackingStore>
#include <qpa/qplatformbackingstore.h>

#include <functional>
#include <memory>

namespace {

// An opaque picture that changes as video does.
class Picture : public QWidget
{
public:
    explicit Picture(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
        painter.fillRect(QRect(0, 0, width() / 3, height()), m_colour.darker());
    }

private:
    QColor m_colour = Qt::darkCyan;
};

// A window with a picture and a translucent bar over it: a black bar with a text, a coloured
// mark and a second text.
struct Scene
{
    QWidget window;
    Picture* picture = nullptr;
    View* bar = nullptr;
    Label* text = nullptr;
    View* mark = nullptr;
    Label* time = nullptr;

    explicit Scene(QGraphicsOpacityEffect* effect)
    {
        window.resize(240, 135);
        picture = new Picture(&window);
        picture->setGeometry(window.rect());
        bar = new View(QRectF(0, 95, 240, 40), &window);
        bar->setBackgroundColor(Qt::black);
        text = new Label(bar);
        text->setFrame(QRectF(8, 0, 120, 40));
        text->setTextColor(Qt::white);
        text->setFont(Label::systemFont(13));
        text->setText(QStringLiteral("00:01/00:30"));
        mark = new View(QRectF(140, 12, 16, 16), bar);
        mark->setBackgroundColor(Qt::yellow);
        time = new Label(bar);
        time->setFrame(QRectF(170, 0, 60, 40));
        time->setTextColor(Qt::white);
        time->setText(QStringLiteral("高清"));
        effect->setOpacity(0.8);
        bar->setGraphicsEffect(effect);
        window.show();
        YarroTest::flushEvents();
    }

    // The window as it is on the screen (its backing store, as painted by Qt).
    QImage shown()
    {
        YarroTest::flushEvents();
        const QImage image = window.backingStore()->handle()->toImage();
        return image.copy(QRect(QPoint(0, 0), DisplayScale::pixelSize(window.windowHandle())))
            .convertToFormat(QImage::Format_RGB32);
    }
};

struct Change
{
    const char* name;
    std::function<void(Scene&)> apply;
};

void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

// The scale of the window's screen, given back when the test ends.
struct ScaleGuard
{
    QScreen* screen;
    ~ScaleGuard() { DisplayScale::restore(screen); }
};

class OpacityEffectTest : public YarroTest, public ::testing::WithParamInterface<Change>
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        effect = new OpacityEffect;
        kept = std::make_unique<Scene>(effect);
        plain = std::make_unique<Scene>(new QGraphicsOpacityEffect);
    }

    void TearDown() override
    {
        kept.reset();
        plain.reset();
        YarroTest::TearDown();
    }

    // Both scenes changed alike; the kept one must show exactly what the plain one shows.
    void change(const std::function<void(Scene&)>& apply)
    {
        apply(*kept);
        apply(*plain);
    }

    OpacityEffect* effect = nullptr;
    std::unique_ptr<Scene> kept;
    std::unique_ptr<Scene> plain;
};

// New pictures under the bar: the bar is blended onto each as it was drawn, not drawn again, and
// the window shows what a plain opacity effect shows.
TEST_F(OpacityEffectTest, NewPicturesUnderTheBarBlendTheKeptBar)
{
    ASSERT_EQ(kept->shown(), plain->shown());
    const quint64 drawn = effect->picturesDrawn();
    ASSERT_GT(drawn, 0u);
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::green), QColor(200, 120, 40)}) {
        change([&](Scene& s) { s.picture->setColour(colour); });
        const QImage shown = kept->shown();
        EXPECT_EQ(shown, plain->shown()) << colour.name().toStdString();
        // The picture shows through the bar's black at a fifth of its strength.
        const QColor under = shown.pixelColor(235, 130);
        EXPECT_NEAR(under.red(), colour.red() / 5, 2) << colour.name().toStdString();
        EXPECT_NEAR(under.green(), colour.green() / 5, 2) << colour.name().toStdString();
    }
    EXPECT_EQ(effect->picturesDrawn(), drawn);
}

// Whatever changes in the bar, or about where and how big it is drawn, shows at once, as with a
// plain opacity effect.
TEST_P(OpacityEffectTest, AChangeToTheBarShowsAtOnce)
{
    change([](Scene& s) { s.picture->setColour(Qt::magenta); });
    ASSERT_EQ(kept->shown(), plain->shown());
    const QImage before = kept->shown();
    change(GetParam().apply);
    // The same picture under it again, as the next frame of a paused video.
    change([](Scene& s) { s.picture->setColour(Qt::magenta); });
    const QImage after = kept->shown();
    EXPECT_EQ(after, plain->shown());
    EXPECT_NE(after, before);
    // New pictures under it afterwards keep showing the bar as changed.
    change([](Scene& s) { s.picture->setColour(Qt::blue); });
    EXPECT_EQ(kept->shown(), plain->shown());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OpacityEffectTest,
    ::testing::Values(
        Change{"text", [](Scene& s) { s.text->setText(QStringLiteral("00:02/00:30")); }},
        Change{"other text", [](Scene& s) { s.time->setText(QStringLiteral("标清")); }},
        Change{"child colour", [](Scene& s) { s.mark->setBackgroundColor(Qt::green); }},
        Change{"child hidden", [](Scene& s) { s.mark->hide(); }},
        Change{"child moved", [](Scene& s) { s.mark->setFrame(QRectF(100, 4, 16, 16)); }},
        Change{"child added", [](Scene& s) {
                   auto* dot = new View(QRectF(220, 4, 8, 8), s.bar);
                   dot->setBackgroundColor(Qt::red);
                   dot->show();
               }},
        Change{"bar colour", [](Scene& s) { s.bar->setBackgroundColor(Qt::darkRed); }},
        Change{"bar moved", [](Scene& s) { s.bar->setFrame(QRectF(0, 60, 240, 40)); }},
        Change{"bar narrower", [](Scene& s) { s.bar->setFrame(QRectF(0, 95, 180, 40)); }},
        Change{"opacity", [](Scene& s) {
                   static_cast<QGraphicsOpacityEffect*>(s.bar->graphicsEffect())->setOpacity(0.4);
               }}),
    [](const ::testing::TestParamInfo<Change>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

// A hidden child shown again, and the window drawn at another scale: the bar is drawn again at
// the window's pixel size.
TEST_F(OpacityEffectTest, AChildShownAgainAndANewScaleShowAtOnce)
{
    change([](Scene& s) { s.mark->hide(); });
    ASSERT_EQ(kept->shown(), plain->shown());
    change([](Scene& s) { s.mark->show(); });
    EXPECT_EQ(kept->shown(), plain->shown());
    EXPECT_EQ(kept->shown().pixelColor(148, 115), plain->shown().pixelColor(148, 115));

    // The window drawn at 1.5 device pixels per point, with a new picture under the bar; what
    // it shows is then compared with the same window with a plain opacity effect on the bar.
    ScaleGuard guard{kept->window.screen()};
    DisplayScale::set(kept->window.windowHandle(), 1.5);
    YarroTest::flushEvents();
    kept->window.resize(240, 135);
    kept->picture->setColour(Qt::red);
    const QImage shown = kept->shown();
    ASSERT_EQ(shown.size(), QSize(360, 203));
    auto* reference = new QGraphicsOpacityEffect;
    reference->setOpacity(effect->opacity());
    kept->bar->setGraphicsEffect(reference);  // deletes the kept effect
    effect = nullptr;
    EXPECT_EQ(shown, kept->shown());
}

} // namespace
