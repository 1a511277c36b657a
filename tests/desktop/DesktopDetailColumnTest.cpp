// The movie and hot-clip pages on the X display, their description or title opened, scrolled by
// the X server's own wheel as a user scrolls them: the right column moves as one, so its first
// header line stays under the name line, the strip of "大家都在看" keeps its first poster at its
// left edge, and at the column's end the strip shows whole (its captions too) within the window;
// at several phone screen sizes and in a window made twice its size. Screenshots in screens/.
#include "DesktopTest.h"

#include "FakePeer.h"
#include "HotSecondClassVC.h"
#include "MovieSecondClassVC.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "WatchingStrip.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

// What the test needs of a page, whichever it is.
struct ColumnPage
{
    DetailPage* page = nullptr;
    TableView* table = nullptr;
    WatchingStrip* strip = nullptr;
    QWidget* nameLine = nullptr;
    // The header's first line, right under the name line when the column is at its top.
    QWidget* firstLine = nullptr;
};

class DesktopDetailColumnTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        useBackEnd(backEnd, true);
    }

    static constexpr int posterCount = 6;
    static QColor posterColour(int i)
    {
        const QColor colours[posterCount] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        return colours[i];
    }

    // Six programmes whose posters are six colours.
    QJsonArray watching()
    {
        QJsonArray list;
        for (int i = 0; i < posterCount; ++i) {
            const QString poster = QStringLiteral("/column-poster%1.png").arg(i);
            backEnd.on(poster, Reply::text(pngOfColour(posterColour(i), QSize(224, 212)), "image/png"));
            list.append(QJsonObject{{"contentId", QStringLiteral("w%1").arg(i)},
                                    {"contentName", QStringLiteral("片%1").arg(i)},
                                    {"imgUrl", backEnd.url(poster)}});
        }
        return list;
    }

    // A movie with a long description and many actors, the description opened.
    ColumnPage openMovie(ViewController* root)
    {
        QJsonArray roles;
        for (int i = 0; i < 12; ++i)
            roles.append(QStringLiteral("演员%1").arg(i));
        backEnd.on("/yarrovideo/1.1.2/movieContentView",
                   Reply::json(QJsonObject{{"movieData", QJsonObject{{"contentId", "m1"}, {"contentName", "远方的山"},
                                                                     {"director", "导演甲"}, {"producezon", "内地"},
                                                                     {"videoType", "剧情"},
                                                                     {"description", QString("一部关于远方的电影，").repeated(30)}}},
                                           {"roles", roles},
                                           {"watchingList", watching()}}));
        auto* page = new MovieSecondClassVC;
        page->setContentId("m1");
        page->setBackTpye("大片");
        root->presentViewController(page, false);
        if (!waitForPosters(page->watchingStrip(), [&] { return !page->movieNameLb()->text().isEmpty(); }))
            return {};
        page->movieIfoMoreAction();
        return {page, page->rightTableView(), page->watchingStrip(), page->movieNameLb(), page->movieDirectorLb()};
    }

    // A clip with a long title, the title opened.
    ColumnPage openHotClip(ViewController* root)
    {
        backEnd.on("/yarrovideo/1.1.2/hotVideoContentViewServlet",
                   Reply::json(QJsonObject{{"typeName", "搞笑"}, {"contentId", "c1"},
                                           {"contentName", QString("一段很好笑的短片，").repeated(30)},
                                           {"playUrl", "http://127.0.0.1:9/a.m3u8"},
                                           {"watchingList", watching()}}));
        auto* page = new HotSecondClassVC;
        page->setContentId("c1");
        root->presentViewController(page, false);
        if (!waitForPosters(page->watchingStrip(), [&] { return !page->movieIfoLb()->text().isEmpty(); }))
            return {};
        page->hotIfoMoreAction();
        return {page, page->rightTableView(), page->watchingStrip(), page->movieNameLb(), page->movieIfoLb()};
    }

    // Waits for the reply and for every poster of the strip: a picture of its colour.
    static bool waitForPosters(WatchingStrip* strip, const std::function<bool()>& replied)
    {
        return waitUntil([&] {
            if (!replied() || strip->itemCount() != posterCount)
                return false;
            for (int i = 0; i < posterCount; ++i) {
                const QImage image = strip->tile(i)->image().toImage();
                if (image.isNull() || image.pixelColor(image.rect().center()) != posterColour(i))
                    return false;
            }
            return true;
        }, 30000);
    }

    // How many pixels of the screen where the widget lies differ from what the widget and its
    // children draw (an opaque widget), its outermost two points aside (a widget covers its
    // frame rounded out to whole points, so its edges are drawn in part).
    static int differingFromItsOwnPicture(const QImage& screen, QWidget* widget)
    {
        const QImage own = asShown(widget->grab().toImage());
        const QRect area = pixelRect(widget);
        if (own.size() != area.size())
            return -1;
        const int edge = int(std::ceil(2 * widget->devicePixelRatioF()));
        const QRect inner = QRect(QPoint(0, 0), area.size()).adjusted(edge, edge, -edge, -edge);
        return pixelsDiffering(screen, inner.translated(area.topLeft()), own.copy(inner), 8);
    }

    FakePeer backEnd;
};

TEST_F(DesktopDetailColumnTest, TheWheelMovesTheRightColumnAsOneOnTheMovieAndHotClipPages)
{
    struct Case
    {
        const char* name;
        bool movie;
        QString screen;
        bool twiceTheSize;
    };
    const Case cases[] = {
        {"movie-480x320", true, "480x320", false},
        {"movie-736x414", true, "736x414", false},
        {"movie-667x375-twice", true, "667x375", true},
        {"hot-480x320", false, "480x320", false},
        {"hot-667x375", false, "667x375", false},
        {"hot-736x414", false, "736x414", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("column-") + QLatin1String(c.name);
        setScreenSize(c.screen);
        ViewController* root = plainRoot();
        Window* w = shownWindow();
        const ColumnPage p = c.movie ? openMovie(root) : openHotClip(root);
        ASSERT_TRUE(p.page);
        if (c.twiceTheSize) {
            ASSERT_TRUE(resizeTo(w, twice)) << describe(w);
        }
        ScrollView* column = p.page->playScrollView();
        ASSERT_TRUE(waitForPicture(w));
        shot(name);

        // Whatever is under the pointer, the wheel moves the column (and only the column): the
        // screen shows what the page shows with nothing inside the column moved.
        const auto everything = [&] {
            return column->contentOffset().y() + 1000 * p.table->contentOffset().y()
                + 1000000 * p.strip->contentOffset().x();
        };
        const auto showsAsMeant = [&](const QString& step, const QList<QWidget*>& parts) {
            ASSERT_TRUE(waitForPicture(w));
            const QImage wheeled = shot(name + "-" + step);
            p.table->setContentOffset(QPointF(0, 0));
            p.strip->setContentOffset(QPointF(0, 0));
            ASSERT_TRUE(waitForPicture(w));
            const QImage meant = shot(name + "-" + step + "-meant");
            for (QWidget* part : parts) {
                SCOPED_TRACE(part->objectName().toStdString());
                const QRect area = pixelRect(part).intersected(pixelRect(w->canvas()));
                EXPECT_FALSE(area.isEmpty());
                EXPECT_EQ(pixelsDiffering(wheeled, area, meant.copy(area), 8), 0);
            }
        };

        // A notch over the top of the header: the header's first line stays under the name line.
        const QRect tableArea = pixelRect(p.table);
        ASSERT_TRUE(wheelDown(QPoint(tableArea.center().x(), tableArea.top() + 8), everything, 1));
        EXPECT_GT(column->contentOffset().y(), 0);
        EXPECT_GE(pixelRect(p.firstLine).top(), pixelRect(p.nameLine).bottom());
        showsAsMeant("notch", {p.firstLine});

        // On over the header, then over the strip once it is in view, to the column's end.
        ASSERT_TRUE(wheelDown(QPoint(tableArea.center().x(), tableArea.top() + 8), everything));
        const QRect stripShown = pixelRect(p.strip).intersected(pixelRect(w->canvas()));
        ASSERT_FALSE(stripShown.isEmpty()) << "the column's end does not reach the strip";
        ASSERT_TRUE(wheelDown(stripShown.center(), everything));
        EXPECT_EQ(column->contentOffset().y(), column->maximumContentOffset().y());
        // The strip's first poster is where the strip begins and shows whole, its caption with it,
        // and the strip's last line is in the window.
        ASSERT_TRUE(waitForPicture(w));
        EXPECT_EQ(differingFromItsOwnPicture(shot(name + "-end"), p.strip->tile(0)), 0);
        EXPECT_LE(pixelRect(p.strip).bottom(), pixelRect(w->canvas()).bottom());
        showsAsMeant("end", {p.strip});
    }
}

} // namespace
