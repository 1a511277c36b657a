/*
 * A horizontally scrolling strip with a fixed number of image tiles (tileCount), optionally
 * captioned, which shows a list of programmes and reports taps by tile index. The constructor
 * builds every tile up front. setItems fills the first tiles from the list and blanks the rest.
 * pressEnded maps a tap in content coordinates to a tile and passes its index to m_tileTapped.
 */
#include "WatchingStrip.h"

#include "network/RemoteImageLoader.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"

#include <QUrl>

WatchingStrip::WatchingStrip(const QRectF& frame, const QSizeF& tileSize, double pitch, bool captioned,
                             QWidget* parent)
    : ScrollView(parent)
{
    setObjectName(QStringLiteral("watchingStrip"));
    setFrame(frame);
    setContentSize(QSizeF(tileSize.width() * tileCount + 30, 0));
    setBounces(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    // The strip lies in a page that scrolls up and down: a plain wheel over it scrolls the page,
    // not the strip sideways; a drag moves the strip.
    setScrollsWithWheel(false);
    for (int i = 0; i < tileCount; ++i) {
        auto* tile = new ImageView(QRectF(pitch * i, 0, tileSize.width(), tileSize.height()), contentView());
        tile->setObjectName(QStringLiteral("watchingTile%1").arg(i));
        tile->setBackgroundColor(tileColor());
        tile->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        tile->setClipsToBounds(true);
        tile->setUserInteractionEnabled(true);
        ::setTag(tile, i);
        m_tiles.append(tile);
        // A null caption keeps m_captions index-aligned with m_tiles, which setItems and
        // caption(i) rely on.
        if (!captioned) {
            m_captions.append(nullptr);
            continue;
        }
        // The caption covers the tile's bottom 16 points, so a 100-high tile puts it at y 84.
        auto* caption = new Label(QRectF(0, tileSize.height() - 16, tileSize.width(), 16), tile);
        caption->setFont(Label::systemFont(14));
        caption->setBackgroundColor(Qt::black);
        caption->setTextColor(Qt::white);
        caption->setOpacity(0.6);
        m_captions.append(caption);
    }
}

WatchingStrip::~WatchingStrip() = default;

void WatchingStrip::setItems(const QList<HotListModel>& items, const ImageAddress& imageAddress,
                             const QPixmap& placeholder)
{
    // The count is capped at tileCount. With 12 items and 8 tiles it is 8; with 3 items, tiles 3
    // to 7 are blanked below.
    m_itemCount = int(std::min<qsizetype>(items.size(), tileCount));
    for (int i = 0; i < tileCount; ++i) {
        ImageView* tile = m_tiles.at(i);
        Label* caption = m_captions.at(i);
        if (!tile)
            continue;
        if (i < m_itemCount) {
            const std::optional<QString> address = imageAddress(items.at(i));
            RemoteImageLoader::setImageWithUrl(tile, QUrl(address.value_or(QString())), placeholder);
            if (caption)
                caption->setText(items.at(i).hotContentName.value_or(QString()));
        } else {
            // Nothing for this tile: the empty tile, and no late image of an earlier item.
            RemoteImageLoader::setImageWithUrl(tile, QUrl(), QPixmap());
            if (caption)
                caption->setText(QString());
        }
    }
}

ImageView* WatchingStrip::tile(int index) const
{
    // An index out of range gives null rather than failing.
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index) : nullptr;
}

Label* WatchingStrip::caption(int index) const
{
    return index >= 0 && index < m_captions.size() ? m_captions.at(index) : nullptr;
}

void WatchingStrip::pressEnded(const QPointF& contentPoint, bool tapped)
{
    if (!tapped)
        return;
    // Only tiles that hold an item are tested, so a tap on a blank tile calls nothing. Tile frames
    // are in contentView coordinates, matching contentPoint.
    for (int i = 0; i < m_itemCount; ++i) {
        const ImageView* tile = m_tiles.at(i);
        if (tile && tile->frame().contains(contentPoint)) {
            if (m_tileTapped)
                m_tileTapped(i);
            return;
        }
    }
}
