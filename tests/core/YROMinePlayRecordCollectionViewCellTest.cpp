/*
 * Tests the record cell: the frames applyLayoutAttributes gives its poster and caption at the
 * search grid size for each width class, the caption's translucent black background and how it
 * blends over a white poster, and one-line ellipsis truncation of a long caption.
 */
#include "CellFixture.h"
#include "YROMinePlayRecordCollectionViewCell.h"
#include "YarroTest.h"
#include "views/ImageView.h"
#include "views/Label.h"

#include <QImage>

class YROMinePlayRecordCollectionViewCellTest : public YarroTest {};

TEST_F(YROMinePlayRecordCollectionViewCellTest, FramesAtEveryWidthClass)
{
    // The search results grid: h = (H - 50) / 2, w = 0.71 h.
    for (const CellScreen& s : cellScreens()) {
        SCOPED_TRACE(s.name);
        // At 375 high, h = 162.5 and w = 115.375; at 414 high, h = 182 and w = 129.22.
        const double h = (s.metrics.newSCREENH - 50) / 2;
        const double w = 0.71 * h;
        YROMinePlayRecordCollectionViewCell cell;
        cell.applyLayoutAttributes(firstCellAt(QSizeF(w, h)));
        EXPECT_EQ(cell.movieImg()->frame(), QRectF(0, 0, w, h));
        // The caption spans the full width, with no inset, over the bottom 20 points.
        EXPECT_EQ(cell.movieName()->frame(), QRectF(0, h - 20, w, 20));
    }
    YROMinePlayRecordCollectionViewCell cell;
    cell.applyLayoutAttributes(firstCellAt(QSizeF(120, 160)));
    EXPECT_EQ(cell.movieName()->frame(), QRectF(0, 140, 120, 20));
}

TEST_F(YROMinePlayRecordCollectionViewCellTest, CaptionIsTranslucentTextIncluded)
{
    YROMinePlayRecordCollectionViewCell cell;
    cell.resize(120, 160);
    cell.applyLayoutAttributes(firstCellAt(QSizeF(120, 160)));
    QPixmap poster(10, 10);
    poster.fill(Qt::white);
    cell.movieImg()->setImage(poster);
    cell.movieName()->setText(QStringLiteral("████████"));
    cell.show();
    // Because the background and opacity sit on the caption label itself, (118, 150) in the strip
    // reads 255 x 0.4 = 102 grey, while (60, 5), above the strip on the bare poster, reads full
    // white.
    EXPECT_EQ(cell.movieName()->backgroundColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(cell.movieName()->opacity(), 0.6);
    const QImage image = cell.grab().toImage();
    // Black at 0.6 over the white poster: grey 102; the white text at 0.6 shows white again.
    EXPECT_NEAR(qGray(image.pixel(118, 150)), 102, 3);
    EXPECT_NEAR(qGray(image.pixel(60, 5)), 255, 1);
}

TEST_F(YROMinePlayRecordCollectionViewCellTest, ALongCaptionStaysOnOneLineCutAtTheEnd)
{
    YROMinePlayRecordCollectionViewCell cell;
    cell.applyLayoutAttributes(firstCellAt(QSizeF(120, 160)));
    cell.movieName()->setText(QStringLiteral("一部名字非常非常非常非常非常长的电影"));
    const QStringList lines = cell.movieName()->displayedLines();
    ASSERT_EQ(lines.size(), 1);
    // With one line allowed, the long title is cut with a trailing horizontal ellipsis.
    EXPECT_TRUE(lines.first().endsWith(QChar(0x2026)));
}
