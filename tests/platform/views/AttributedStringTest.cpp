#include "YarroTest.h"
#include "views/AttributedString.h"
#include "views/Label.h"

#include <QImage>
#include <QPainter>

namespace {

class AttributedStringTest : public YarroTest {};

// What a line draws, on white, at its own size.
QImage drawnLine(const AttributedString& line)
{
    QImage image(line.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    line.draw(painter, QPointF(0, 0));
    return image;
}

// Text from outside with characters that set the direction of what follows ("gnp.exe" after a
// right-to-left override draws as "exe.png"), run by run (a comment and a name after an
// emoticon): the line draws each run as it reads without them, and measures so.
TEST_F(AttributedStringTest, DirectionControlsInItsRunsTurnNothingItShows)
{
    const QChar rlo(0x202E), lro(0x202D), rle(0x202B), pdf(0x202C), rli(0x2067), pdi(0x2069), rlm(0x200F);
    const QFont font = Label::systemFont(14);
    QPixmap smile(12, 12);
    smile.fill(Qt::yellow);
    struct Case
    {
        const char* what;
        QStringList runs;   // a picture between each two
        QStringList reads;  // what each run reads without the controls
    };
    const QList<Case> cases{
        {"an override", {rlo + QStringLiteral("gnp.exe")}, {QStringLiteral("gnp.exe")}},
        {"an override left open before a picture", {QStringLiteral("好 ") + rlo + QStringLiteral("gnp.exe"), QStringLiteral(" 赞")},
         {QStringLiteral("好 gnp.exe"), QStringLiteral(" 赞")}},
        {"embeddings, isolates and marks",
         {rle + QStringLiteral("ab") + pdf + lro + QStringLiteral("cd") + pdf, rli + QStringLiteral("ef") + pdi + rlm},
         {QStringLiteral("abcd"), QStringLiteral("ef")}},
        {"a run of controls alone", {QStringLiteral("ab"), QString(rlo) + rlm},
         {QStringLiteral("ab"), QString()}},
    };
    const auto made = [&](const QStringList& runs) {
        AttributedString line;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (i > 0)
                line.appendImage(smile, QRectF());
            line.append(runs[i], font, Qt::black);
        }
        return line;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AttributedString line = made(c.runs);
        const AttributedString plain = made(c.reads);
        EXPECT_EQ(line.string().toStdString(), plain.string().toStdString());
        EXPECT_EQ(line.size(), plain.size());
        EXPECT_TRUE(drawnLine(line) == drawnLine(plain)) << "drawn alike";
    }
    // The pictures tell the two readings apart.
    EXPECT_FALSE(drawnLine(made({QStringLiteral("gnp.exe")})) == drawnLine(made({QStringLiteral("exe.png")})));
}

} // namespace
