/*
 * Checks three shared cells: the poster cell and the record cell, laid out through layout
 * attributes at each screen width class, and the title cell, whose label is built lazily. Frame
 * tests read subview frames after applyLayoutAttributes. Look tests read colours, fonts and view
 * nesting on a fresh cell. Drawing tests resize, show and grab the cell, then compare pixels with
 * blended values. The title cell needs setCellWidth before its first title() call, because the
 * label's width is fixed then.
 */
#include "CollectionViewLayoutAttributes.h"
#include "HotSecondClassCell.h"
#include "ImageView.h"
#include "Label.h"
#include "ScreenMetrics.h"
#include "TuijianCollectionViewCell.h"
#include "YROMinePlayRecordCollectionViewCell.h"
#include "YarroTest.h"

namespace {
// Places the first cell at (10, 10), yet the frame tests expect subview frames starting at (0, 0),
// so the cell's own origin never shows up in its children.
CollectionViewLayoutAttributes at(const QSizeF& size)
{
    return CollectionViewLayoutAttributes::forCell(IndexPath(0, 0), QRectF(QPointF(10, 10), size));
}

struct Screen_
{
    ScreenMetrics metrics;
    const char* name;
};
// The first four widths match the byWidth classes exactly; 812 is unlisted, so byWidth gives it
// the last value, 145.
const Screen_ screens[] = {
    {{480, 320}, "480"}, {{568, 320}, "568"}, {{667, 375}, "667"}, {{736, 414}, "736"}, {{812, 375}, "812"},
};

// Frame view and poster fill the cell, the strip is the bottom 20 points, and the caption is inset
// 2.5 on each side within it; at 90 x 60 the strip starts at y 40 and the caption is 85 wide.
void checkPosterCell(TuijianCollectionViewCell& cell, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    cell.applyLayoutAttributes(at(size));
    EXPECT_EQ(cell.frameView()->frame(), QRectF(0, 0, w, h));
    EXPECT_EQ(cell.movieImg()->frame(), QRectF(0, 0, w, h));
    EXPECT_EQ(cell.captionStrip()->frame(), QRectF(0, h - 20, w, 20));
    EXPECT_EQ(cell.movieName()->frame(), QRectF(2.5, h - 20, w - 5, 20));
}
} // namespace

class SharedCellsTest : public YarroTest {};

TEST_F(SharedCellsTest, PosterCellLooks)
{
    TuijianCollectionViewCell cell;
    // The frame view has no fill of its own, so only its white 1.25 border draws over the poster.
    EXPECT_EQ(cell.backgroundColor(), QColor(39, 37, 54));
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

TEST_F(SharedCellsTest, PosterCellFramesAtEveryWidthClass)
{
    // The movie page's recommend strip: (L - 10) by (L - 10) x 4/3, L the left column.
    for (const Screen_& s : screens) {
        SCOPED_TRACE(s.name);
        // At 667 this picks 135, giving a 125 x 166.67 cell; at 812 it picks 145, giving a 135 x
        // 180 cell.
        const double l = s.metrics.byWidth(115.0, 125.0, 135.0, 145.0);
        TuijianCollectionViewCell cell;
        checkPosterCell(cell, QSizeF(l - 10, (l - 10) * 4 / 3));
    }
    // The same cell is laid out twice, so the second check proves every frame is recomputed from
    // the new size.
    TuijianCollectionViewCell cell;
    checkPosterCell(cell, QSizeF(120, 160)); // the strip from y 140 to 160, the caption 2.5 to 117.5
    // A reused cell laid out at another size moves everything with it.
    checkPosterCell(cell, QSizeF(90, 60));
}

TEST_F(SharedCellsTest, RecordCellFramesAtEveryWidthClass)
{
    // The search results grid: h = (H - 50) / 2, w = 0.71 h.
    for (const Screen_& s : screens) {
        SCOPED_TRACE(s.name);
        // At 375 high, h = 162.5 and w = 115.375; at 320 high, h = 135 and w = 95.85.
        const double h = (s.metrics.newSCREENH - 50) / 2;
        const double w = 0.71 * h;
        YROMinePlayRecordCollectionViewCell cell;
        cell.applyLayoutAttributes(at(QSizeF(w, h)));
        EXPECT_EQ(cell.movieImg()->frame(), QRectF(0, 0, w, h));
        // Unlike the poster cell, the record cell's caption spans the full width with no inset.
        EXPECT_EQ(cell.movieName()->frame(), QRectF(0, h - 20, w, 20));
    }
    YROMinePlayRecordCollectionViewCell cell;
    cell.applyLayoutAttributes(at(QSizeF(120, 160)));
    EXPECT_EQ(cell.movieName()->frame(), QRectF(0, 140, 120, 20));
}

TEST_F(SharedCellsTest, RecordCellCaptionIsTranslucentTextIncluded)
{
    YROMinePlayRecordCollectionViewCell cell;
    // The widget is resized as well as laid out, so grab() yields a 120 x 160 image that covers
    // the sampled points.
    cell.resize(120, 160);
    cell.applyLayoutAttributes(at(QSizeF(120, 160)));
    QPixmap poster(10, 10);
    poster.fill(Qt::white);
    cell.movieImg()->setImage(poster);
    cell.movieName()->setText(QStringLiteral("████████"));
    cell.show();
    // The caption label itself carries the black background and the 0.6 opacity, so near its right
    // edge at x 118, where no glyph falls, 255 x 0.4 = 102 grey shows.
    EXPECT_EQ(cell.movieName()->backgroundColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(cell.movieName()->opacity(), 0.6);
    const QImage image = cell.grab().toImage();
    // Black at 0.6 over the white poster: grey 102; the white text at 0.6 shows white again.
    EXPECT_NEAR(qGray(image.pixel(118, 150)), 102, 3);
    // (60, 5) lies above the 140 to 160 caption, on the bare white poster.
    EXPECT_NEAR(qGray(image.pixel(60, 5)), 255, 1);
}

TEST_F(SharedCellsTest, ALongCaptionStaysOnOneLineCutAtTheEnd)
{
    // Kind 0 checks the poster cell's caption and kind 1 the record cell's, each laid out at 120 x
    // 160.
    for (int kind = 0; kind < 2; ++kind) {
        TuijianCollectionViewCell poster;
        YROMinePlayRecordCollectionViewCell record;
        Label* name = kind == 0 ? poster.movieName() : record.movieName();
        if (kind == 0)
            poster.applyLayoutAttributes(at(QSizeF(120, 160)));
        else
            record.applyLayoutAttributes(at(QSizeF(120, 160)));
        name->setText(QStringLiteral("一部名字非常非常非常非常非常长的电影"));
        const QStringList lines = name->displayedLines();
        // With one line allowed, the long title must come back as a single displayed line cut with
        // a trailing horizontal ellipsis.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().endsWith(QChar(0x2026)));
    }
}

TEST_F(SharedCellsTest, PosterCellDrawsItsWhiteFrameOverThePoster)
{
    TuijianCollectionViewCell cell;
    cell.resize(120, 160);
    cell.applyLayoutAttributes(at(QSizeF(120, 160)));
    QPixmap poster(10, 10);
    poster.fill(Qt::red);
    cell.movieImg()->setImage(poster);
    cell.show();
    const QImage image = cell.grab().toImage();
    // Columns 0 and 119 fall inside the 1.25-point border, while the centre shows the red poster
    // scaled to fill.
    EXPECT_EQ(QColor(image.pixel(0, 80)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(119, 80)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(60, 80)), QColor(Qt::red));
    const QColor strip(image.pixel(60, 150)); // red under black at 0.6
    // The red channel is 255 x 0.4 = 102 under the strip, and green stays near 0.
    EXPECT_NEAR(strip.red(), 102, 3);
    EXPECT_LT(strip.green(), 3);
}

TEST_F(SharedCellsTest, TitleCellWidthIsTakenAtFirstUse)
{
    HotSecondClassCell cell(TableViewCell::Style::Default, "cell");
    // This table cell starts black, not in the page colour.
    EXPECT_EQ(cell.backgroundColor(), QColor(Qt::black));
    cell.setCellWidth(90);
    // The first title() call builds the label from the width set just before, giving frame (0,
    // 2.5, 90, 30).
    Label* title = cell.title();
    EXPECT_EQ(title->frame(), QRectF(0, 2.5, 90, 30));
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_EQ(title->textAlignment(), Qt::AlignHCenter);
    EXPECT_EQ(title->textColor(), QColor(Qt::white));
    EXPECT_EQ(title->parentWidget(), cell.contentView());
    EXPECT_EQ(cell.title(), title); // the same label on every use

    cell.setCellWidth(120); // too late
    // The label already exists, so its width stays 90.
    EXPECT_EQ(cell.title()->frame().width(), 90);

    HotSecondClassCell unsized;
    // Without setCellWidth, the label is built 0 wide.
    EXPECT_EQ(unsized.title()->frame().width(), 0);
}

TEST_F(SharedCellsTest, TitleCellSelectionColour)
{
    HotSecondClassCell cell;
    cell.setCellWidth(90);
    cell.title()->setText(QStringLiteral("高清"));
    // Selecting sets the title colour to (140, 137, 159), and deselecting restores white; the
    // second argument differs between the calls, and the colour follows the first argument both
    // times.
    cell.setSelected(true, false);
    EXPECT_TRUE(cell.isSelected());
    EXPECT_EQ(cell.title()->textColor(), QColor(140, 137, 159));
    cell.setSelected(false, true);
    EXPECT_EQ(cell.title()->textColor(), QColor(Qt::white));
}
