/*
 * Checks the text-shortening helpers. It covers cutting a text at its end, or keeping its start
 * and end around an ellipsis. It also checks how many characters a box of a given width and number
 * of lines is given, and keeping a text for later within a fixed bound.
 */
#include "YarroTest.h"
#include "views/Label.h"
#include "views/ShownText.h"

#include <QFont>
#include <QList>
#include <QString>

#include <utility>

class ShownTextTest : public YarroTest {};

TEST_F(ShownTextTest, ATextIsCutAtItsStartOrItsEndsWithACharacterKeptWhole)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct Case
    {
        QString text;
        qsizetype length;
        QString start;
        QString ends;
    };
    // Length counts UTF-16 units. With ends, a text no longer than twice the length comes back
    // whole; otherwise the length is kept at each side. In the face case, three units end inside a
    // face, so the face is dropped rather than split, giving ab… and …yz.
    const QList<Case> cases{
        {"short", 5, "short", "short"},
        {"a longer title", 7, QStringLiteral("a longe…"), "a longer title"},
        {"a much longer title", 4, QStringLiteral("a mu…"), QStringLiteral("a mu…itle")},
        {"ab" + face + "cdefghij" + face + "yz", 3, QStringLiteral("ab…"), QStringLiteral("ab…yz")},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ShownText::start(c.text, c.length), c.start);
        EXPECT_EQ(ShownText::ends(c.text, c.length), c.ends);
    }
}

TEST_F(ShownTextTest, CapacityFollowsTheBoxAndStaysBounded)
{
    const QFont font = Label::systemFont(10);
    // A character is at least a tenth of the font's size wide.
    EXPECT_EQ(ShownText::capacity(font, 140, 1), 141);
    // The width over a tenth of the font size, rounded down, plus one, times the lines: 140 gives
    // 141 a line and 423 for three, and 1.5 gives 2.
    EXPECT_EQ(ShownText::capacity(font, 140, 3), 423);
    EXPECT_EQ(ShownText::capacity(font, 1.5, 1), 2);
    // An empty box, zero lines, or a box far too large all give longest itself, not zero and not
    // more.
    for (const auto& [width, lines] : QList<std::pair<double, int>>{{0, 0}, {0, 1}, {100, 0}, {1e9, 1}, {300, 1000}})
        EXPECT_EQ(ShownText::capacity(font, width, lines), ShownText::longest) << width << " " << lines;
}

// A text kept to be shown later comes back whole up to the bound, and cut past it; absent stays
// absent.
TEST_F(ShownTextTest, AKeptTextIsWholeUpToTheBound)
{
    const QString bound(ShownText::longest, u'x');
    const QChar ellipsis(0x2026);
    EXPECT_EQ(ShownText::kept(std::nullopt), std::nullopt);
    EXPECT_EQ(ShownText::kept(QString()), QString());
    EXPECT_EQ(ShownText::kept(bound), bound);
    EXPECT_EQ(ShownText::kept(bound.left(ShownText::longest - 1)), bound.left(ShownText::longest - 1));
    // Past the bound the text is cut to longest characters and an ellipsis is added, so even a
    // text of 2^20 characters comes back at longest + 1.
    EXPECT_EQ(ShownText::kept(bound + "y"), bound + ellipsis);
    EXPECT_EQ(ShownText::kept(QString(1 << 20, u'z'))->size(), ShownText::longest + 1);
}
