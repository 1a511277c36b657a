/*
 * Writes a 64-pixel red PNG at construction and builds rich-text strings that refer to it by plain
 * path and by file address, beside a red font and a link. showsRed() scans a rendered image for
 * that red.
 */
#include "MarkupText.h"

#include <QDir>
#include <QUrl>

MarkupText::MarkupText(const QString& folder)
    : m_picturePath(QDir(folder).filePath(QStringLiteral("frozen.png")))
{
    // The folder is made first so that the picture can be saved into it.
    QDir().mkpath(folder);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(m_picturePath, "PNG");
}

QString MarkupText::title() const
{
    return QStringLiteral("<img src=\"%1\" width=\"64\" height=\"64\"><font color=\"red\">账号已冻结</font>")
        .arg(m_picturePath);
}

QString MarkupText::text() const
{
    return QStringLiteral("<p><img src=\"%1\"></p><a href=\"http://127.0.0.1:1/unfreeze\">点此解冻</a>")
        .arg(QUrl::fromLocalFile(m_picturePath).toString());
}

bool MarkupText::showsRed(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) > 180 && qGreen(line[x]) < 90 && qBlue(line[x]) < 90)
                return true;
    }
    return false;
}
