#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QSizeF>

class QByteArray;
class QIODevice;
class QString;

// Pictures from outside (a server's reply, a file the user picks) read no larger than the place
// they are shown in: what a picture costs in memory follows the screen, not what its file says.
//
// A reader is given a box of device pixels that the picture must cover with its shape kept (the
// smallest size whose width and height both reach the box's: what aspect fill needs, and more
// than fit or stretch need). A picture smaller than that comes at its own size; no side comes
// longer than longestSide whatever the box, and a picture of more than maximumSourcePixels is not
// read at all (its header says so before anything is decoded). Nor is a picture cut short (a JPEG
// or GIF whose data ends before the end its format marks: PictureEnd), which would come as its
// start over grey; the device, a buffer or a file, is looked through in place for that, before
// anything is decoded. JPEG and colour PNG are decoded
// straight to the smaller size, so the whole picture is never held; palette and grey PNG are read
// whole at a byte a pixel and scaled a band at a time; other formats are decoded whole (within the
// toolkit's allocation limit) and scaled down before they are handed out.
//
// A reader may run on any thread; pixelsFor() and largestPicture() look at the screens and belong
// to the interface thread. The first reader made has the C library map every block of 4 MB and
// more on its own, for the whole process: the memory of a picture read whole goes back to the
// system when the picture goes, whichever thread read it.
class BoundedImageReader
{
public:
    // Reads device, which must stay open while the reader reads. An empty box bounds the picture
    // by longestSide alone.
    BoundedImageReader(QIODevice* device, const QSize& box);

    // The next picture (the next frame of an animation), bounded; a null image when there is none,
    // or the picture is too large to read or cut short.
    QImage read();
    bool canRead() const;
    bool supportsAnimation() const { return m_reader.supportsAnimation(); }
    // The delay the file asks for before the next frame, in milliseconds.
    int nextImageDelay() const { return m_reader.nextImageDelay(); }
    // The picture's own size as the file gives it, turned as it is shown (EXIF orientation);
    // invalid when the file does not say.
    QSize sourceSize() const { return m_sourceSize; }

    // The first picture of data or of the file at path; sourceSize, when given, gets the picture's
    // own size.
    static QImage read(const QByteArray& data, const QSize& box, QSize* sourceSize = nullptr);
    static QImage read(const QString& path, const QSize& box);

    // The size a picture of size source is read at for box (see above); empty when it is not read.
    static QSize decodedSize(const QSize& source, const QSize& box);

    // The device pixels a picture shown in an area of that many points can need: the area at the
    // largest scale the program's window can take on the screens there are (so that maximizing
    // the window later needs no new picture), at most largestPicture(). An empty area is bounded
    // by the whole window: largestPicture().
    static QSize pixelsFor(const QSizeF& points);
    // The window at the largest scale it can take, its longer side both ways: the most any picture
    // shown in it can need whatever its view.
    static QSize largestPicture();
    // Device pixels per point of the window at the largest size it can take on any screen there
    // is, and at least the scale of each screen now; never below 1.
    static qreal largestScale();

    static constexpr int longestSide = 4096;
    // As many pixels as the toolkit's own allocation limit (128 MB) allows a whole picture of 32
    // bits a pixel: a picture of 5600 x 5600 is read, one of 6000 x 6000 is not.
    static constexpr qint64 maximumSourcePixels = qint64(1) << 25;

private:
    QImageReader m_reader;
    QSize m_box;
    QSize m_sourceSize;
    bool m_unreadable = false; // too large, or cut short
    bool m_scaledAfterReading = false;
};
