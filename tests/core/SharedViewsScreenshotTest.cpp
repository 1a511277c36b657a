#include "HotSecondClassCell.h"
#include "HyperlinksButton.h"
#include "JYMaskView.h"
#include "PendulumView.h"
#include "TestWidgets.h"
#include "TuijianCollectionViewCell.h"
#include "YRORootVC.h"
#include "YarroTest.h"
#include "lists/CollectionViewLayoutAttributes.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/Toast.h"
#include "window/Window.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const QColor posterColor(255, 128, 0);

// A detail-like page made of the shared pieces: a title list on the left, a row of posters, a
// link button, a pendulum, and a dimming mask with a hole over the first poster, as when a menu
// points at it.
class SampleScreen : public YRORootVC
{
public:
    QRectF firstPoster;

protected:
    void viewDidLoad() override
    {
        YRORootVC::viewDidLoad();
        const double left = screenMetrics().byWidth(115.0, 125.0, 135.0, 145.0);
        const QStringList titles{QStringLiteral("流畅"), QStringLiteral("标清"), QStringLiteral("高清")};
        for (int i = 0; i < titles.size(); ++i) {
            auto* cell = new HotSecondClassCell(TableViewCell::Style::Default, "cell", this);
            cell->setGeometry(0, 40 + 35 * i, 90, 35);
            cell->setCellWidth(90);
            cell->title()->setText(titles[i]);
            cell->setSelected(i == 1);
        }
        QPixmap poster(50, 70);
        poster.fill(posterColor);
        const QSizeF size(left - 10, (left - 10) * 4 / 3);
        for (int i = 0; i < 3; ++i) {
            auto* cell = new TuijianCollectionViewCell({}, this);
            const QRectF frame(left + 20 + i * (size.width() + 10), 40, size.width(), size.height());
            cell->setGeometry(frame.toRect());
            cell->applyLayoutAttributes(CollectionViewLayoutAttributes::forCell(IndexPath(i, 0), frame));
            cell->movieImg()->setImage(poster);
            cell->movieName()->setText(QStringLiteral("一部名字很长很长很长的电影"));
            if (i == 0)
                firstPoster = QRectF(cell->geometry());
        }
        auto* link = new HyperlinksButton(QRectF(left + 20, 260, 120, 30), this);
        link->setTitle(QStringLiteral("用户协议"));
        link->setLineColor(Qt::white);
        auto* pendulum = new PendulumView(QRectF(460, 230, 200, 100), PendulumView::defaultBallColor(), "", this);
        pendulum->stopAnimating();
        auto* mask = new JYMaskView(QRectF(0, 0, newSCREENW, newSCREENH), this);
        mask->addTransparentRect(firstPoster.adjusted(-10, -10, 10, 10));
    }
};
} // namespace

class SharedViewsScreenshotTest : public YarroTest {};

TEST_F(SharedViewsScreenshotTest, OneScreenAt667x375)
{
    setSetting("ScreenSize", "667x375");
    Window* w = window();
    auto* screen = new SampleScreen;
    w->setRootViewController(screen);
    screen->displayMessageWithText(QStringLiteral("请检查网络"));
    advance(Toast::fadeMs);

    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(667, 375));
    const QString folder = qEnvironmentVariable("YARRO_SCREENSHOT_DIR", QCoreApplication::applicationDirPath());
    QDir().mkpath(folder);
    const QString file = folder + "/shared-views-667x375.png";
    ASSERT_TRUE(image.save(file)) << file.toStdString();

    const QRectF poster = screen->firstPoster;
    const auto pixel = [&](double x, double y) { return QColor(image.pixel(int(x), int(y))); };
    const QColor background(39, 37, 54);
    // Through the hole: the poster, its white frame, the dark caption strip, and the plain page.
    EXPECT_TRUE(colorNear(pixel(poster.center().x(), poster.top() + 30), posterColor));
    EXPECT_TRUE(colorNear(pixel(poster.left(), poster.center().y()), Qt::white));
    EXPECT_TRUE(colorNear(pixel(poster.right() - 3, poster.bottom() - 3), QColor(102, 51, 0), 3));
    EXPECT_TRUE(colorNear(pixel(poster.left() - 5, poster.center().y()), background));
    // Elsewhere the page is dimmed: 0.3 of its colour.
    EXPECT_TRUE(colorNear(pixel(5, 5), QColor(12, 11, 16)));
    // The second poster lies under the mask.
    EXPECT_TRUE(colorNear(pixel(poster.right() + 10 + poster.width() / 2, poster.top() + 30), QColor(77, 38, 0)));
    // The title rows are black under the mask too.
    EXPECT_TRUE(colorNear(pixel(2, 45), Qt::black));
}
