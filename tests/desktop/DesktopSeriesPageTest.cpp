// The series page on the X display, scrolled by the X server's own wheel as a user scrolls it: the
// right column moves as one, so the "剧集" heading under the name line and the strip of "大家都在看"
// are seen whole, the strip's first poster at its left edge, and its last line within the window.
// Screenshots in screens/.
#include "DesktopTest.h"

#include "FakePeer.h"
#include "TVSecondClassVC.h"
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

namespace {

class DesktopSeriesPageTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        useBackEnd(backEnd, true);
        root = plainRoot();
    }

    // A series of six episodes whose strip shows six posters of six colours.
    TVSecondClassVC* open()
    {
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        QJsonArray watching;
        QJsonArray episodes;
        for (int i = 0; i < 6; ++i) {
            const QString poster = QStringLiteral("/poster%1.png").arg(i);
            backEnd.on(poster, Reply::text(pngOfColour(colours[i], QSize(150, 212)), "image/png"));
            watching.append(QJsonObject{{"contentId", QStringLiteral("w%1").arg(i)},
                                        {"contentName", QStringLiteral("剧%1").arg(i)},
                                        {"imgUrl", backEnd.url(poster)}});
            episodes.append(QJsonObject{{"cid", QStringLiteral("e%1").arg(i + 1)},
                                        {"episodenum", QString::number(i + 1)},
                                        {"sdPlayUrl", backEnd.url("/e.m3u8")}});
        }
        backEnd.on("/yarrovideo/1.1.2/seriesView",
                   Reply::json(QJsonObject{{"seriesData", QJsonObject{{"contentName", "山海之间"},
                                                                      {"type", "剧情"},
                                                                      {"description", "一座小城里几户人家的悲欢离合。"}}},
                                           {"episodes", episodes},
                                           {"watchingList", watching}}));
        auto* page = new TVSecondClassVC;
        page->setContentId(QStringLiteral("s01"));
        page->setBackTpye(QStringLiteral("追剧"));
        root->presentViewController(page, false);
        EXPECT_TRUE(waitUntil([&] {
            if (page->episodeDataArr().size() != 6 || page->watchingStrip()->itemCount() != 6)
                return false;
            // Every poster in: a picture of one colour.
            for (int i = 0; i < 6; ++i) {
                const QImage image = page->watchingStrip()->tile(i)->image().toImage();
                if (image.isNull() || image.pixelColor(image.rect().center()) != colours[i])
                    return false;
            }
            return true;
        }, 30000));
        return page;
    }

    static Label* heading(TVSecondClassVC* page)
    {
        for (Label* label : page->headView()->findChildren<Label*>())
            if (label->text() == QStringLiteral("剧集"))
                return label;
        return nullptr;
    }

    FakePeer backEnd;
    ViewController* root = nullptr;
};

TEST_F(DesktopSeriesPageTest, TheWheelMovesTheRightColumnAsOneAndLeavesTheHeadingAndTheStripWhole)
{
    Window* w = shownWindow();
    TVSecondClassVC* page = open();
    Label* episodesHeading = heading(page);
    ASSERT_TRUE(episodesHeading);
    ScrollView* column = page->playScrollView();
    TableView* table = page->rightTableView();
    WatchingStrip* strip = page->watchingStrip();
    ASSERT_TRUE(waitForPicture(w));
    shot(QStringLiteral("series-page"));

    // Over the top of the episodes' header, then over the strip once it is in view: whatever is
    // under the pointer, the wheel moves the column (and only the column).
    const auto everything = [&] {
        return column->contentOffset().y() + 1000 * table->contentOffset().y() + 1000000 * strip->contentOffset().x();
    };
    const QRect tableArea = pixelRect(table);
    ASSERT_TRUE(wheelDown(QPoint(tableArea.center().x(), tableArea.top() + 8), everything));
    ASSERT_TRUE(wheelDown(pixelRect(strip).center(), everything));
    EXPECT_EQ(column->contentOffset().y(), column->maximumContentOffset().y());
    EXPECT_GT(column->contentOffset().y(), 0);
    ASSERT_TRUE(waitForPicture(w));
    const QImage wheeled = shot(QStringLiteral("series-page-wheeled"));

    // The same column with nothing inside it moved: what the page is meant to show there.
    table->setContentOffset(QPointF(0, 0));
    strip->setContentOffset(QPointF(0, 0));
    ASSERT_TRUE(waitForPicture(w));
    const QImage meant = shot(QStringLiteral("series-page-meant"));
    for (QWidget* part : {static_cast<QWidget*>(episodesHeading), static_cast<QWidget*>(strip)}) {
        SCOPED_TRACE(part->metaObject()->className());
        const QRect area = pixelRect(part);
        EXPECT_EQ(pixelsDiffering(wheeled, area, meant.copy(area), 8), 0);
    }
    // At the column's end the strip shows whole: its last line is in the window.
    EXPECT_LE(pixelRect(strip).bottom(), pixelRect(w->canvas()).bottom());
    EXPECT_GE(pixelRect(episodesHeading).top(), pixelRect(page->movieNameLb()).bottom());
}

}  // namespace
