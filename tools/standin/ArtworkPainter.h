#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Draws the stand-in's pictures: posters, screenshots, banners, channel logos, tiles and notices,
// each a colour field chosen by its title, a few shapes and the title, as PNG bytes. A tile has
// no words (the screen labels it); a notice is a tile that carries its title, large. Nothing is
// read from anywhere; the same title and kind always give the same picture.
class ArtworkPainter
{
public:
    enum class Kind { Poster, Shot, Banner, Logo, Tile, Notice };

    static QByteArray png(Kind kind, const QString& title);
    static QSize sizeOf(Kind kind);
    // The kind named in an address ("poster", "shot", "banner", "logo", "tile", "notice").
    static bool kindNamed(const QString& name, Kind* kind);
};
