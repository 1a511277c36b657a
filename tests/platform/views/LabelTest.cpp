#include "YarroTest.h"
#include "views/Label.h"

class LabelTest : public YarroTest {};

TEST_F(LabelTest, OneLineCutsAtTheEnd)
{
    Label label(QRectF(0, 0, 60, 20));
    label.setFont(Label::systemFont(14));
    label.setText(QStringLiteral("一个很长很长很长很长的片名"));
    const QStringList lines = label.displayedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QChar(0x2026))) << lines.first().toStdString();
    EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(lines.first()), 60);
}

TEST_F(LabelTest, ShortTextStaysWhole)
{
    Label label(QRectF(0, 0, 200, 20));
    label.setText(QStringLiteral("追剧"));
    EXPECT_EQ(label.displayedLines(), QStringList{QStringLiteral("追剧")});
}

TEST_F(LabelTest, LinesAreLimitedToTheirNumber)
{
    Label label(QRectF(0, 0, 80, 100));
    label.setFont(Label::systemFont(14));
    label.setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    label.setNumberOfLines(2);
    const QStringList two = label.displayedLines();
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    label.setNumberOfLines(0);
    EXPECT_GT(label.displayedLines().size(), 2);
}

TEST_F(LabelTest, LinesAreLimitedToWhatTheHeightHolds)
{
    const QString text = QString(300, QChar(0x6587));
    for (int numberOfLines : {0, 5}) {
        Label label;
        label.setFont(Label::systemFont(13));
        label.setNumberOfLines(numberOfLines);
        label.setText(text);
        const double lineHeight = QFontMetricsF(label.font()).height();
        label.setFrame(QRectF(0, 0, 100, lineHeight * 2 + 1));
        const QStringList lines = label.displayedLines();
        ASSERT_EQ(lines.size(), 2) << numberOfLines;
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
        // Tall enough, the whole text shows.
        label.setFrame(QRectF(QPointF(0, 0), label.sizeThatFits(100)));
        EXPECT_GT(label.displayedLines().size(), 5 - 1);
    }
}

TEST_F(LabelTest, LabelsLetTouchesThroughByDefault)
{
    Label label;
    EXPECT_FALSE(label.isUserInteractionEnabled());
}
