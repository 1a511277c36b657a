#pragma once

#include <QImage>
#include <QString>

// Texts a server can send that a rich-text view would turn into a local picture, a forged
// message in red and a link: for checks that outside text shows as its own characters. The
// picture is a red square written into the given folder.
class MarkupText
{
public:
    explicit MarkupText(const QString& folder);

    // The picture's file, which nothing may open.
    QString picturePath() const { return m_picturePath; }
    // A notice title: the picture by its path, then "账号已冻结" in red.
    QString title() const;
    // A notice text or a failure message: the picture by a file address, and a link.
    QString text() const;

    // Whether an image shows anything of the red of the picture or the forged text.
    static bool showsRed(const QImage& image);

private:
    QString m_picturePath;
};
