#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// What a process writes, cut into lines as it comes. Each piece read is added as it is; each line
// it ends is handed on once, without its line end ("\n", or "\r\n"). The start of a line not ended
// yet waits for the rest; a line longer than longestLine bytes is handed on in pieces of at most
// that length (not cutting a UTF-8 character in two), so that what waits never grows past that,
// however long a line runs.
class OutputLines
{
public:
    using Sink = std::function<void(const QByteArray& line)>;

    explicit OutputLines(Sink lineWritten);

    void add(QByteArrayView bytes);
    // Bytes of a line not ended yet.
    qsizetype waiting() const { return m_waiting.size(); }

    static constexpr qsizetype longestLine = 64 * 1024;

private:
    // Hands line on, in pieces of at most longestLine bytes.
    void handOn(QByteArrayView line);

    Sink m_lineWritten;
    QByteArray m_waiting;
};
