#pragma once

#include <QByteArray>

// A body as a server sends it compressed (its Content-Encoding), made with zlib.
class CompressedBody
{
public:
    enum Form {
        Gzip,        // "gzip"
        Zlib,        // "deflate" as it is meant: zlib's stream
        RawDeflate,  // "deflate" as some servers send it: without zlib's header and check
    };

    // plain, repeated times over (a small body that inflates to a huge one), compressed in form.
    static QByteArray of(const QByteArray& plain, Form form, int times = 1);
    // The Content-Encoding of form.
    static QByteArray encodingOf(Form form);
};
