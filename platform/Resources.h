#pragma once

#include <QPixmap>
#include <QString>

// The program's bundled files: images (hand-drawn SVG or raster files under images/), pages and
// property lists. The folder is YARRO_RESOURCES, else share/yarro beside the installed program
// (../share/yarro from its bin folder), else resources/ beside the program in its build folder (a
// link to the source tree's resources made when the build is configured). No source path is
// compiled in.
class Resources
{
public:
    // The folder found, as a canonical path; empty when there is none.
    static QString directory();
    // The path of a bundled file, or empty when there is none.
    static QString path(const QString& relativePath);
    // A bundled image by the name the code uses ("logoNew01", "donghuax08.jpg", "load_2.png"):
    // the file of that name, else one with the same base name as SVG, PNG or JPEG. A missing
    // image is a null pixmap, with one warning per name.
    static QPixmap image(const QString& name);
};
