#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/Label.h"
#include "views/ShownText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <functional>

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
        // Measured whole, then shown in two lines' height again: cut there.
        label.sizeThatFits(100);
        label.setFrame(QRectF(0, 0, 100, lineHeight * 2 + 1));
        const QStringList again = label.displayedLines();
        ASSERT_EQ(again.size(), 2) << numberOfLines;
        EXPECT_TRUE(again.last().endsWith(QChar(0x2026)));
    }
}

// A line break in the text starts a new line where the label has more than one; on one line it
// is a space. No line is drawn with the break in it (drawn as a space it would not fit).
TEST_F(LabelTest, LineBreaksStartNewLines)
{
    struct Case
    {
        QString text;
        int numberOfLines;
        QStringList lines;
    };
    const QList<Case> cases{
        {QStringLiteral("第一行\n第二行"), 0, {QStringLiteral("第一行"), QStringLiteral("第二行")}},
        {QStringLiteral("第一行\r\n第二行"), 2, {QStringLiteral("第一行"), QStringLiteral("第二行")}},
        {QStringLiteral("第一行\n第二行\n第三行"), 2, {QStringLiteral("第一行"), QStringLiteral("第二行 第三行")}},
        {QStringLiteral("第一行\n第二行"), 1, {QStringLiteral("第一行 第二行")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Label label(QRectF(0, 0, 300, 100));
        label.setNumberOfLines(c.numberOfLines);
        label.setText(c.text);
        EXPECT_EQ(label.displayedLines().join(u'|').toStdString(), c.lines.join(u'|').toStdString());
    }
}

TEST_F(LabelTest, LabelsLetTouchesThroughByDefault)
{
    Label label;
    EXPECT_FALSE(label.isUserInteractionEnabled());
}

namespace {
const QChar ellipsis(0x2026);

// An outside text of a megabyte: a title a server sent, repeated; with line breaks for labels of
// many lines.
QString megabyteText(const QString& piece)
{
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += piece;
    return text;
}
} // namespace

// A label costs the same for any text longer than it can show: one paint lays out no more of a
// megabyte text than of a text of ten thousand characters, no more than the label shows, and a
// second paint lays nothing out. What it shows is the start of the text and "…".
TEST_F(LabelTest, AMegabyteTextCostsWhatAFullLabelCosts)
{
    struct Case
    {
        const char* name;
        QString piece;
        QSizeF size;
        int numberOfLines;
    };
    const QList<Case> cases{
        {"one line", QStringLiteral("一个很长的片名 A long title "), QSizeF(300, 20), 1},
        {"two lines", QStringLiteral("一个很长的片名 A long title "), QSizeF(200, 40), 2},
        {"lines the height holds", QStringLiteral("第一行\n第二行 with words "), QSizeF(200, 60), 0},
        // Characters that take no room: the label shows a start of them and the cut all the same.
        {"zero-width characters", QString(QChar(0x200B)), QSizeF(300, 20), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qsizetype paintCost[2] = {};
        for (int round = 0; round < 2; ++round) {
            const QString text = round == 0 ? megabyteText(c.piece) : megabyteText(c.piece).left(10000);
            Label label(QRectF(QPointF(0, 0), c.size));
            label.setFont(Label::systemFont(14));
            label.setNumberOfLines(c.numberOfLines);
            label.setText(text);
            label.grab();
            paintCost[round] = label.laidOutLength();
            label.grab();
            EXPECT_EQ(label.laidOutLength(), paintCost[round]) << "a repaint lays nothing out";

            const QStringList lines = label.displayedLines();
            EXPECT_EQ(label.laidOutLength(), paintCost[round]) << "what is drawn is what is shown";
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(text.startsWith(lines.first().left(4))) << lines.first().toStdString();
            EXPECT_TRUE(lines.last().endsWith(ellipsis)) << lines.last().toStdString();
            for (const QString& line : lines)
                EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(line), c.size.width() + 0.5);
            EXPECT_EQ(label.text(), text) << "the label keeps the whole text";

            // A new size lays the text out again, as little of it.
            label.setFrame(QRectF(QPointF(0, 0), c.size * 1.5));
            label.grab();
            EXPECT_GT(label.laidOutLength(), paintCost[round]);
            EXPECT_LE(label.laidOutLength(), 4 * paintCost[round]);
        }
        EXPECT_EQ(paintCost[0], paintCost[1]);
        EXPECT_LE(paintCost[0], 1000);
    }
}

// Measuring a megabyte text lays out no more than a screen of text; the label sized to it shows
// the text's start and the cut.
TEST_F(LabelTest, MeasuringAMegabyteTextStaysBounded)
{
    const QString text = megabyteText(QStringLiteral("一段很长的简介，"));
    Label label;
    label.setFont(Label::systemFont(13));
    label.setNumberOfLines(0);
    label.setText(text);
    const QSizeF size = label.sizeThatFits(300);
    const QSizeF natural = label.sizeThatFits(0);
    EXPECT_LE(label.laidOutLength(), 2 * (ShownText::longest + 1));
    EXPECT_LE(size.width(), 300);
    EXPECT_GT(size.height(), 20 * QFontMetricsF(label.font()).height()) << "a long text is measured long";

    label.setFrame(QRectF(QPointF(0, 0), size));
    const QStringList lines = label.displayedLines();
    EXPECT_TRUE(text.startsWith(lines.first())) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().endsWith(ellipsis)) << lines.last().toStdString();
    EXPECT_GT(natural.width(), 300);
}

// A label keeps the lines it laid out until something they depend on changes: after each such
// change it shows what a new label with the same settings shows, not the lines from before.
TEST_F(LabelTest, EachChangeOfWhatTheLinesDependOnLaysThemOutAgain)
{
    const QString text = QStringLiteral("一个片名 a title that wraps and wraps again");
    struct Change
    {
        const char* name;
        std::function<void(Label&)> apply;
    };
    const QList<Change> changes{
        {"a larger font", [](Label& l) { l.setFont(Label::systemFont(24)); }},
        {"a smaller font", [](Label& l) { l.setFont(Label::systemFont(8)); }},
        {"another text", [](Label& l) { l.setText(QStringLiteral("短")); }},
        {"one line", [](Label& l) { l.setNumberOfLines(1); }},
        {"all lines", [](Label& l) { l.setNumberOfLines(0); }},
        {"narrower", [](Label& l) { l.setFrame(QRectF(0, 0, 60, 200)); }},
    };
    // Two lines in a box that holds more at any of these fonts: a new font alone moves the lines.
    const auto made = [&] {
        auto label = std::make_unique<Label>(QRectF(0, 0, 150, 200));
        label->setFont(Label::systemFont(14));
        label->setNumberOfLines(2);
        label->setText(text);
        return label;
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        auto kept = made();
        const QStringList before = kept->displayedLines();
        kept->grab();
        change.apply(*kept);
        auto fresh = made();
        change.apply(*fresh);
        EXPECT_NE(fresh->displayedLines(), before) << "the change moves the lines";
        EXPECT_EQ(kept->displayedLines(), fresh->displayedLines());
        EXPECT_EQ(kept->grab().toImage(), fresh->grab().toImage());
    }
}

// A label of many lines, most of them outside the part painted (a long text in a scrolling
// box): the lines in that part are drawn, at one pixel per point and at two.
TEST_F(LabelTest, TheLinesInThePartPaintedAreDrawn)
{
    QWidget box;
    box.resize(200, 100);
    Label label(&box);
    label.setFont(Label::systemFont(14));
    label.setNumberOfLines(0);
    label.setTextColor(Qt::black);
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("第%1行\n").arg(i);
    label.setText(text);
    label.setFrame(QRectF(QPointF(0, 0), label.sizeThatFits(200)));
    const double lineHeight = QFontMetricsF(label.font()).height();
    for (double offset : {0.0, -lineHeight * 150.5, -(label.height() - 100.0)}) {
        label.move(0, int(offset));
        for (double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(QString("offset %1, ratio %2").arg(offset).arg(ratio).toStdString());
            QImage picture(QSize(200, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::white);
            box.render(&picture);
            const QRect ink = inkBounds(picture, [](const QColor& c) { return qGray(c.rgb()) < 128; });
            // Text from the top of the box to its bottom, a line's height from each at most.
            EXPECT_LE(ink.top(), lineHeight * ratio) << ink.top();
            EXPECT_GE(ink.bottom(), (100 - 2 * lineHeight) * ratio) << ink.bottom();
        }
    }
}

// Text from outside with characters that set the direction of what follows ("gnp.exe" after a
// right-to-left override draws as "exe.png"): the label draws the text as it reads without them,
// on one line and on several, and the characters after an override left open stay as they are.
TEST_F(LabelTest, DirectionControlsInTheTextTurnNothingItShows)
{
    const QChar rlo(0x202E), lro(0x202D), rle(0x202B), pdf(0x202C), rli(0x2067), pdi(0x2069), rlm(0x200F);
    struct Case
    {
        const char* name;
        QString text;
        QString reads;
        int lines;
    };
    const QList<Case> cases{
        {"an override", rlo + QStringLiteral("gnp.exe"), QStringLiteral("gnp.exe"), 1},
        {"an override left open", QStringLiteral("名称 ") + rlo + QStringLiteral("gnp.exe 下载"),
         QStringLiteral("名称 gnp.exe 下载"), 1},
        {"an override on several lines",
         rlo + QStringLiteral("one two three four five six seven eight nine ten"),
         QStringLiteral("one two three four five six seven eight nine ten"), 0},
        {"embeddings, isolates and marks",
         rle + QStringLiteral("ab") + pdf + lro + QStringLiteral("cd") + pdf + rli + QStringLiteral("ef") + pdi + rlm,
         QStringLiteral("abcdef"), 1},
    };
    const auto made = [](const QString& text, int lines) {
        auto label = std::make_unique<Label>(QRectF(0, 0, 200, 80));
        label->setFont(Label::systemFont(14));
        label->setNumberOfLines(lines);
        label->setText(text);
        return label;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto label = made(c.text, c.lines);
        EXPECT_EQ(label->text(), c.text) << "the text stays as set";
        const auto plain = made(c.reads, c.lines);
        EXPECT_EQ(label->displayedLines(), plain->displayedLines());
        EXPECT_EQ(label->grab().toImage(), plain->grab().toImage());
    }
    // The pictures tell the two readings apart.
    EXPECT_NE(made(QStringLiteral("gnp.exe"), 1)->grab().toImage(), made(QStringLiteral("exe.png"), 1)->grab().toImage());
}
