#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct gz_header_s;
struct z_stream_s;

// A reply's body that its server sent compressed (Content-Encoding gzip or deflate), made plain
// as it is read. What is given waits here compressed until its reader asks for more, so the plain
// body never grows past the room its reader gives, however much a small piece inflates to. And
// whether the compressed stream came to its end tells a whole body from one cut short, which the
// reply's own framing cannot when the server ends it by closing the connection or sends the
// chunks of a stream cut short.
//
// A gzip body may be made of several members one after the other (as gzip writes files joined
// or appended to): each is decoded in turn, and the body ends only where the bytes after a
// member's end are not another member's.
class ContentDecoder
{
public:
    // How a body of a reply's Content-Encoding is read.
    enum class Coding {
        Plain,       // none, or "identity": as it stands
        Compressed,  // "gzip", "x-gzip" or "deflate": through a decoder
        Unreadable,  // any other, or more than one
    };
    static Coding codingOf(QByteArrayView contentEncoding);

    ContentDecoder();
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Takes the next piece of the compressed body, decoded as it is asked for.
    void give(QByteArrayView piece);
    // Appends to body what the pieces given decode to, until body is most bytes long or they are
    // all decoded; false when they are not a compressed stream.
    bool decodeInto(QByteArray& body, qsizetype most);
    // Something given is not decoded yet, and can be (the start of what follows a gzip member
    // too short to tell what it is waits for more).
    bool hasPending() const { return m_at < m_pending.size() && !m_betweenMembers; }
    // The compressed stream has come to its end (whatever follows it is dropped).
    bool ended() const { return m_ended; }
    // What was given decodes whole: the stream ended, or a gzip member did and nothing has come
    // after it yet (another member may follow, or nothing).
    bool isWhole() const { return m_ended || m_betweenMembers; }

private:
    bool start(bool raw);
    // A stream has ended: another gzip member may follow it in what is pending. False when what
    // follows is neither the start of one nor too short to tell.
    void streamEnded();

    std::unique_ptr<z_stream_s> m_stream;
    QByteArray m_pending;
    qsizetype m_at = 0;
    // Bytes given before what is pending, already decoded.
    qint64 m_decoded = 0;
    bool m_raw = false;
    bool m_ended = false;
    // The gzip header of the stream under way, as zlib reads it (told apart from zlib's own).
    std::unique_ptr<gz_header_s> m_header;
    bool m_firstStream = true;
    bool m_betweenMembers = false;
};
