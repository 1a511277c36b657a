#pragma once

#include <QByteArrayView>

class QIODevice;

// Whether a picture file holds all of its picture. A JPEG or GIF cut short still decodes: its
// decoder shows the rows it got over grey (or the start of its frame) as though they were the
// picture. Both formats mark their end (a JPEG's end-of-image marker, a GIF's trailer), and the
// file's own structure leads there: a JPEG's segments by their lengths and its entropy-coded data
// up to the next marker, a GIF's blocks by their lengths. A file whose structure runs out before
// that end was cut short. Other formats are not looked at here (PNG's reader refuses a file cut
// short by itself).
class PictureEnd
{
public:
    // Whether data is a JPEG or GIF whose data ends before the end its format marks.
    static bool isCutShort(QByteArrayView data);
    // The same for the whole of a buffer or a file, read in place (a file is mapped, not copied);
    // false for any other device.
    static bool isCutShort(QIODevice* device);
};
