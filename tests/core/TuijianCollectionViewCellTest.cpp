/*
 * Tests the poster cell on its own: its starting colours, border, font and view nesting; the
 * frames applyLayoutAttributes gives its frame view, poster, strip and caption at each width class
 * and on reuse; one-line ellipsis truncation of a long caption; and the drawn pixels of its white
 * border and dark strip. Layout goes through firstCellAt, and the drawing test resizes, shows and
 * grabs the cell before reading pixels.
 */
#include "CellFixture.h"
#include "TuijianCollectionViewCell.h"
#include "YarroTest.h"
#include "views/ImageView.h"
#include "views/Label.h"

#include <QImage>

namespace {
// Frame view and poster fill the cell, the strip takes the bottom 20 points, and the caption is
// inset 2.5 on each side; at 90 x 60 the strip starts at y 40 and the caption is 85 wide.
void checkPosterCell(TuijianCollectionViewCell& cell, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    cell.applyLayoutAttributes(firstCellAt(size));
    EXPECT_EQ(cell.frameView()->frame(), QRectF(0, 0, w, h));
    EXPECT_EQ(cell.movieImg()->frame(), QRectF(0, 0, w, h));
    EXPECT_EQ(cell.captionStrip()->frame(), QRectF(0, h - 20, w, 20));
    EXPECT_EQ(cell.movieName()->frame(), QRectF(2.5, h - 20, w - 5, 20));
}
} // namespace

class TuijianCollectionViewCellTest : public YarroTest {};

TEST_F(TuijianCollectionViewCellTest, Looks)
{
    TuijianCollectionViewCell cell;
    EXPECT_EQ(cell.backgroundColor(), QColor(39, 37, 54));
    // Without a background of its own, the frame view adds only its 1.25 white border over the
    // poster.
    EXPECT_DOUBLE_EQ(cell.frameView()->borderWidth(), 1.25);
    EXPECT_EQ(cell.frameView()->borderColor(), QColor(Qt::white));
    EXPECT_FALSE(cell.frameView()->backgroundColor().isValid());
    EXPECT_EQ(cell.movieImg()->contentMode(), ImageView::ContentMode::ScaleAspectFill);
    EXPECT_TRUE(cell.movieImg()->clipsToBounds());
    EXPECT_EQ(cell.captionStrip()->backgroundColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(cell.captionStrip()->opacity(), 0.6);
    EXPECT_EQ(cell.movieName()->font().pixelSize(), 14);
    EXPECT_EQ(cell.movieName()->textColor(), QColor(Qt::white));
    EXPECT_EQ(cell.movieName()->numberOfLines(), 1);
    EXPECT_FALSE(cell.movieName()->backgroundColor().isValid());
    EXPECT_EQ(cell.movieImg()->parentWidget(), cell.frameView());
    EXPECT_EQ(cell.frameView()->parentWidget(), cell.contentView());
}

TEST_F(TuijianCollectionViewCellTest, FramesAtEveryWidthClass)
{
    // The movie page's recommend strip: (L - 10) by (L - 10) x 4/3, L the left column.
    for (const CellScreen& s : cellScreens()) {
        SCOPED_TRACE(s.name);
        // Picks 115, 125, 135 or 145 by width class; the unlisted 812 takes 145, so its cell is
        // 135 x 180.
        const double l = s.metrics.byWidth(115.0, 125.0, 135.0, 145.0);
        TuijianCollectionViewCell cell;
        checkPosterCell(cell, QSizeF(l - 10, (l - 10) * 4 / 3));
    }
    TuijianCollectionViewCell cell;
    checkPosterCell(cell, QSizeF(120, 160)); // the strip from y 140 to 160, the caption 2.5 to 117.5
    // A reused cell laid out at another size moves everything with it.
    checkPosterCell(cell, QSizeF(90, 60));
}

TEST_F(TuijianCollectionViewCellTest, ALongCaptionStaysOnOneLineCutAtTheEnd)
{
    TuijianCollectionViewCell cell;
    cell.applyLayoutAttributes(firstCellAt(QSizeF(120, 160)));
    cell.movieName()->setText(QStringLiteral("一部名字非常非常非常非常非常长的电影"));
    const QStringList lines = cell.movieName()->displayedLines();
    // The caption allows one line, so the long title must come back as a single line ending in a
    // horizontal ellipsis.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QChar(0x2026)));
}

TEST_F(TuijianCollectionViewCellTest, DrawsItsWhiteFrameOverThePoster)
{
    TuijianCollectionViewCell cell;
    cell.resize(120, 160);
    cell.applyLayoutAttributes(firstCellAt(QSizeF(120, 160)));
    QPixmap poster(10, 10);
    poster.fill(Qt::red);
    cell.movieImg()->setImage(poster);
    cell.show();
    const QImage image = cell.grab().toImage();
    // Columns 0 and 119 fall within the 1.25-point white border, and the centre shows the red
    // poster.
    EXPECT_EQ(QColor(image.pixel(0, 80)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(119, 80)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(60, 80)), QColor(Qt::red));
    const QColor strip(image.pixel(60, 150)); // red under black at 0.6
    // Through the strip the red channel is 255 x (1 - 0.6) = 102, with green near 0.
    EXPECT_NEAR(strip.red(), 102, 3);
    EXPECT_LT(strip.green(), 3);
}
