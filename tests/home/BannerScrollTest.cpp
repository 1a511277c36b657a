/*
 * Checks that a tap on a BannerScroll whose content is wider than itself goes through to the
 * parent widget behind it. The press and the release both arrive there, with the position mapped
 * into the parent's coordinates.
 */
#include "BannerScroll.h"
#include "TestWidgets.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace {

TEST(BannerScrollTest, APressAndReleaseReachTheViewBehindUnlessDragging)
{
    // The view behind records what it hears.
    class Behind : public QWidget
    {
    public:
        std::vector<QEvent::Type> heard;
        std::vector<QPointF> where;

    protected:
        void mousePressEvent(QMouseEvent* event) override
        {
            heard.push_back(event->type());
            where.push_back(event->position());
        }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            heard.push_back(event->type());
            where.push_back(event->position());
        }
    };
    Behind behind;
    behind.resize(300, 200);
    auto* scroll = new BannerScroll(&behind);
    scroll->setGeometry(20, 30, 200, 100);
    // Content 600 wide in a 200-wide view can scroll, yet a tap without movement is not a drag, so
    // it must pass through.
    scroll->setContentSize(QSizeF(600, 100));
    behind.show();
    tap(scroll, QPoint(10, 10));
    EXPECT_EQ(behind.heard, (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    ASSERT_EQ(behind.where.size(), 2u);
    // The scroll sits at (20, 30), so the tap at (10, 10) inside it maps to (30, 40) in the
    // parent.
    EXPECT_EQ(behind.where[0], QPointF(30, 40)) << "in the coordinates of the view behind";
}

} // namespace
