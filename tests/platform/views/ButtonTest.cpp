#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/Button.h"
#include "views/Label.h"

#include <QFontMetricsF>
#include <QTest>

class ButtonTest : public YarroTest {};

TEST_F(ButtonTest, LooksFallBackToTheNormalState)
{
    Button button;
    button.setTitle("play");
    button.setTitle("pause", Button::Selected);
    button.setTitleColor(Qt::red, Button::Highlighted);
    EXPECT_EQ(button.currentTitle(), "play");
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::white));

    button.setSelected(true);
    EXPECT_EQ(button.state(), unsigned(Button::Selected));
    EXPECT_EQ(button.currentTitle(), "pause");

    button.setDown(true); // highlighted and selected: the selected look
    EXPECT_EQ(button.currentTitle(), "pause");
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::white));
    button.setSelected(false);
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::red));
    button.setDown(false);

    button.setEnabled(false);
    EXPECT_EQ(button.state(), unsigned(Button::Disabled));
    EXPECT_EQ(button.currentTitle(), "play");
}

TEST_F(ButtonTest, ImagesPerState)
{
    Button button;
    QPixmap normal(10, 10);
    normal.fill(Qt::red);
    QPixmap selected(12, 12);
    selected.fill(Qt::green);
    button.setImage(normal);
    button.setImage(selected, Button::Selected);
    button.setBackgroundImage(normal, Button::Highlighted);
    EXPECT_EQ(button.currentImage().width(), 10);
    button.setSelected(true);
    EXPECT_EQ(button.currentImage().width(), 12);
    EXPECT_TRUE(button.currentBackgroundImage().isNull());
}

TEST_F(ButtonTest, ATapRunsTheActionOnce)
{
    Button button;
    button.resize(80, 30);
    button.show();
    int taps = 0;
    button.setTapAction([&] { ++taps; });
    tap(&button);
    EXPECT_EQ(taps, 1);
    // A press that leaves the button before it ends is no tap.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonTest, ImageAndTitleSitSideBySideCentred)
{
    Button button;
    button.resize(200, 40);
    QPixmap icon(20, 20);
    icon.fill(Qt::red);
    button.setImage(icon);
    button.setTitle("title");
    const QRectF image = button.imageRect();
    const QRectF title = button.titleRect();
    EXPECT_DOUBLE_EQ(image.right(), title.left());
    EXPECT_NEAR((image.left() + title.right()) / 2, 100, 0.5);
    EXPECT_DOUBLE_EQ(image.center().y(), 20);

    button.setImageEdgeInsets(QMarginsF(10, 0, 0, 0));
    EXPECT_DOUBLE_EQ(button.imageRect().left(), image.left() + 5);
}

TEST_F(ButtonTest, AnImageLargerThanItsRectangleIsScaledDownInsideIt)
{
    struct Case
    {
        const char* name;
        QSize button;
        QSize image;
        QMarginsF insets; // left, top, right, bottom
        QRectF drawn;
    } cases[] = {
        {"fits: at its own size", {60, 40}, {40, 40}, {10, 0, 10, 0}, {10, 0, 40, 40}},
        {"wider than its rectangle", {80, 40}, {100, 50}, {15, 7.5, 15, 7.5}, {15, 7.5, 50, 25}},
        {"taller than the button", {40, 40}, {20, 80}, {}, {15, 0, 10, 40}},
        {"larger, moved by its insets", {40, 40}, {80, 80}, {0, 10, 0, -10}, {0, 10, 40, 40}},
        // Left and right insets that together pass the width leave their 25-point overlap.
        {"insets that meet past each other", {81, 62}, {50, 50}, {53, 10, 53, 27}, {28, 10, 25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button button;
        button.resize(c.button);
        QPixmap icon(c.image);
        icon.fill(Qt::red);
        button.setImage(icon);
        button.setImageEdgeInsets(c.insets);
        const QRectF image = button.imageRect();
        EXPECT_NEAR(image.left(), c.drawn.left(), 1e-9);
        EXPECT_NEAR(image.top(), c.drawn.top(), 1e-9);
        EXPECT_NEAR(image.width(), c.drawn.width(), 1e-9);
        EXPECT_NEAR(image.height(), c.drawn.height(), 1e-9);
    }
}

// An icon over its name, the way the home screens' columns lay out their rows: the title's insets
// move it under the icon, whose own insets leave it a 25-point square at the top.
TEST_F(ButtonTest, InsetsPutTheIconOverItsWholeName)
{
    Button button;
    button.resize(81, 62);
    button.setTitleFont(Label::systemFont(14));
    button.setTitle(QStringLiteral("大家在看"));
    QPixmap icon(50, 50);
    icon.fill(Qt::red);
    button.setImage(icon);
    button.setTitleEdgeInsets(QMarginsF(-50, 35, 0, 0));
    button.setImageEdgeInsets(QMarginsF(53, 10, 53, 27));

    const QRectF image = button.imageRect();
    const QRectF title = button.titleRect();
    EXPECT_EQ(image, QRectF(28, 10, 25, 25));
    // The whole name, centred under the icon, inside the button.
    EXPECT_GE(title.width(), QFontMetricsF(button.titleFont()).horizontalAdvance(button.title()));
    EXPECT_NEAR(title.center().x(), image.center().x(), 0.5);
    EXPECT_GE(title.top(), image.bottom());
    EXPECT_TRUE(QRectF(button.rect()).contains(title));

    // A picture shows the icon in its square and the name under it, nothing above or beside.
    const QImage shot = drawnAlone(&button);
    const auto red = [](const QColor& pixel) { return pixel.alpha() > 0 && pixel.red() > 200 && pixel.green() < 50; };
    const QRect iconInk = inkBounds(shot, red);
    const QRect titleInk = inkBounds(shot, [&red](const QColor& pixel) { return pixel.alpha() > 0 && !red(pixel); });
    EXPECT_EQ(iconInk, QRect(28, 10, 25, 25));
    EXPECT_GE(titleInk.top(), 35);
    EXPECT_GE(titleInk.left(), 0);
    EXPECT_LT(titleInk.right(), 81);
    EXPECT_GE(titleInk.width(), QFontMetrics(button.titleFont()).tightBoundingRect(button.title()).width() - 1);
}

TEST_F(ButtonTest, TheTitleIsCutOnlyToTheRoomBesideTheImage)
{
    Button button;
    button.resize(60, 30);
    button.setTitle(QStringLiteral("a title too long for the button"));
    const QRectF cut = button.titleRect();
    EXPECT_DOUBLE_EQ(cut.width(), 60);
    QPixmap icon(20, 20);
    icon.fill(Qt::red);
    button.setImage(icon);
    EXPECT_DOUBLE_EQ(button.titleRect().width(), 40);
    EXPECT_DOUBLE_EQ(button.imageRect().right(), button.titleRect().left());
    // Negative title insets give the title more room; they do not move the image.
    button.setTitleEdgeInsets(QMarginsF(-30, 0, 0, 0));
    EXPECT_DOUBLE_EQ(button.titleRect().width(), 70);
    EXPECT_DOUBLE_EQ(button.imageRect().left(), 0);
}

// A title longer than the button can show costs a paint what a full button costs: the paint of
// a megabyte title measures and cuts as many characters as that of one of ten thousand, no more
// than the button shows, and the button shows the title's two ends around "…".
TEST_F(ButtonTest, AMegabyteTitleCostsWhatAFullButtonCosts)
{
    QString megabyte;
    while (megabyte.size() < (1 << 20))
        megabyte += QStringLiteral("热门搜索 keyword ");
    megabyte += QStringLiteral("END");
    qsizetype paintCost[2] = {};
    for (int round = 0; round < 2; ++round) {
        const QString title = round == 0 ? megabyte : megabyte.right(10000);
        Button button;
        button.resize(85, 40);
        button.setTitleFont(Label::systemFont(13));
        button.setTitle(title);
        button.grab();
        paintCost[round] = button.laidOutLength();
        EXPECT_EQ(button.title(), title);
        EXPECT_DOUBLE_EQ(button.titleRect().width(), 85);
        const QString shown = button.displayedTitle();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(title.startsWith(shown.left(2))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("END")) << shown.toStdString();
        EXPECT_LE(QFontMetricsF(button.titleFont()).horizontalAdvance(shown), 85.5);
    }
    EXPECT_EQ(paintCost[0], paintCost[1]);
    EXPECT_LE(paintCost[0], 500);
}

TEST_F(ButtonTest, LeftAlignedContentMovesByTheWholeLeftInset)
{
    Button button;
    button.resize(200, 40);
    button.setContentHorizontalAlignment(Qt::AlignLeft);
    QPixmap icon(20, 20);
    icon.fill(Qt::red);
    button.setImage(icon);
    button.setTitle("title");
    button.setImageEdgeInsets(QMarginsF(10, 0, 0, 0));
    EXPECT_DOUBLE_EQ(button.imageRect().left(), 10);
    EXPECT_DOUBLE_EQ(button.titleRect().left(), 20);
    button.setTitleEdgeInsets(QMarginsF(6, 0, 0, 0));
    EXPECT_DOUBLE_EQ(button.titleRect().left(), 26);
}

TEST_F(ButtonTest, WideningToTheContentKeepsTheLeftEdge)
{
    Button button;
    button.setGeometry(30, 5, 50, 30);
    button.setTitle(QStringLiteral("《Yarro用户协议》"));
    button.setTitleFont(Label::systemFont(12));
    button.widenToContent();
    EXPECT_EQ(button.geometry().topLeft(), QPoint(30, 5));
    EXPECT_EQ(button.height(), 30);
    EXPECT_GE(button.titleRect().width(), QFontMetricsF(button.titleFont()).horizontalAdvance(button.title()));
    EXPECT_TRUE(QRectF(button.rect()).contains(button.titleRect()));

    button.resize(300, 30); // wide enough: left as it is
    button.widenToContent();
    EXPECT_EQ(button.width(), 300);
}

// A title is drawn and kept as given; an "&" in it, as a server's title may have, makes no key
// that taps the button.
TEST_F(ButtonTest, AnAmpersandInATitleMakesNoKey)
{
    QWidget window;
    auto* button = new Button(&window);
    button->resize(120, 40);
    int taps = 0;
    button->setTapAction([&] { ++taps; });
    button->setTitle(QStringLiteral("R&B 精选"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(button->title(Button::Normal), QStringLiteral("R&B 精选"));
    EXPECT_EQ(button->currentTitle(), QStringLiteral("R&B 精选"));
    // A key that taps a button presses it at once and lets it go a moment later.
    QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(button->isDown());
    QTest::keyClick(button, Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(taps, 0);
    tap(button);
    EXPECT_EQ(taps, 1);
}

// A title from outside with a right-to-left override draws as it reads without it.
TEST_F(ButtonTest, DirectionControlsInATitleTurnNothingItShows)
{
    const auto made = [](const QString& title) {
        auto button = std::make_unique<Button>();
        button->resize(160, 30);
        button->setTitleColor(Qt::black);
        button->setTitle(title);
        return button;
    };
    const auto turned = made(QChar(0x202E) + QStringLiteral("gnp.exe"));
    const auto plain = made(QStringLiteral("gnp.exe"));
    EXPECT_EQ(turned->displayedTitle(), QStringLiteral("gnp.exe"));
    EXPECT_EQ(turned->grab().toImage(), plain->grab().toImage());
    EXPECT_NE(plain->grab().toImage(), made(QStringLiteral("exe.png"))->grab().toImage());
}
