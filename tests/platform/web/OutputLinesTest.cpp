#include "web/engine/OutputLines.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <algorithm>

namespace {

// The lines handed on for the given reads, in order.
QList<QByteArray> linesOf(const QList<QByteArray>& reads)
{
    QList<QByteArray> lines;
    OutputLines splitter([&](const QByteArray& line) { lines.append(line); });
    for (const QByteArray& read : reads)
        splitter.add(read);
    return lines;
}

TEST(OutputLinesTest, EachLineIsHandedOnOnceWithoutItsEndWhereverTheReadsCutIt)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> reads;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        {"lines in one read", {"a\nbc\n"}, {"a", "bc"}},
        {"a line a read", {"one\n", "two\n", "three\n"}, {"one", "two", "three"}},
        {"a line across reads", {"ab", "c\nd", "e", "\n"}, {"abc", "de"}},
        {"CR LF", {"a\r\nb\r\n"}, {"a", "b"}},
        {"CR LF across reads", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
        {"a CR inside a line stays", {"a\rb\n"}, {"a\rb"}},
        {"empty lines", {"\n\r\n\n"}, {"", "", ""}},
        {"a line not ended waits", {"done\nnot yet"}, {"done"}},
        {"nothing", {"", ""}, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(linesOf(tc.reads), tc.lines);
    }
}

// A process that writes a line of many megabytes without an end: it is handed on in pieces of the
// longest line, and what waits never holds more than that.
TEST(OutputLinesTest, AHugeLineWithoutAnEndIsHandedOnInBoundedPieces)
{
    constexpr qsizetype total = 8 * 1024 * 1024 + 5;
    QList<qsizetype> pieces;
    qsizetype handed = 0;
    bool allX = true;
    OutputLines splitter([&](const QByteArray& line) {
        pieces.append(line.size());
        handed += line.size();
        allX = allX && line.count('x') == line.size();
    });
    const QByteArray read(16 * 1024, 'x');
    qsizetype added = 0;
    qsizetype mostWaiting = 0;
    while (added < total) {
        const qsizetype n = std::min(read.size(), total - added);
        splitter.add(QByteArrayView(read.constData(), n));
        added += n;
        mostWaiting = std::max(mostWaiting, splitter.waiting());
    }
    EXPECT_LE(mostWaiting, OutputLines::longestLine);
    ASSERT_EQ(pieces.size(), total / OutputLines::longestLine);
    for (const qsizetype size : pieces)
        EXPECT_EQ(size, OutputLines::longestLine);
    // The rest comes with the line's end, and nothing is lost or repeated.
    splitter.add("x\n");
    EXPECT_EQ(handed, total + 1);
    EXPECT_TRUE(allX);
    EXPECT_EQ(splitter.waiting(), 0);
}

// A long line of text in several bytes a character is cut between characters.
TEST(OutputLinesTest, ALongLineIsCutBetweenCharacters)
{
    const QString text = QStringLiteral("好").repeated(OutputLines::longestLine / 2) + u'é';
    QByteArray utf8 = text.toUtf8();
    ASSERT_GT(utf8.size(), OutputLines::longestLine);
    ASSERT_NE(OutputLines::longestLine % 3, 0) << "a cut at the longest line would split a character";
    QString shown;
    qsizetype pieces = 0;
    OutputLines splitter([&](const QByteArray& line) {
        ++pieces;
        const QString piece = QString::fromUtf8(line);
        EXPECT_FALSE(piece.contains(QChar::ReplacementCharacter)) << pieces;
        EXPECT_LE(line.size(), OutputLines::longestLine);
        shown += piece;
    });
    splitter.add(utf8 + "\n");
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(shown, text);
}

} // namespace
