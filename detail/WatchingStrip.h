#pragma once

#include "HotListModel.h"
#include "lists/ScrollView.h"

#include <QList>
#include <QPixmap>
#include <QSizeF>

#include <functional>
#include <optional>

class ImageView;
class Label;

// The "大家都在看" strip of the detail pages: six poster tiles side by side in a scroll view,
// optionally captioned. Tile i shows item i of the list it is given; tiles beyond the list stand
// empty (the tile colour, no caption) and do nothing when tapped. The wheel over the strip goes on
// to the page around it; a drag moves the strip.
class WatchingStrip : public ScrollView
{
    Q_OBJECT
public:
    using ImageAddress = std::function<std::optional<QString>(const HotListModel&)>;

    static constexpr int tileCount = 6;

    // Tiles of tileSize pitch apart, with a caption line along their bottom when captioned.
    WatchingStrip(const QRectF& frame, const QSizeF& tileSize, double pitch, bool captioned,
                  QWidget* parent = nullptr);
    ~WatchingStrip() override;

    // Shows the first six items: the image at imageAddress(item) (the placeholder until it
    // comes, and for an item without one) and the caption hotContentName.
    void setItems(const QList<HotListModel>& items, const ImageAddress& imageAddress,
                  const QPixmap& placeholder);
    int itemCount() const { return m_itemCount; }

    // Runs with the index of a tile that has an item when it is tapped.
    void setTileTapped(std::function<void(int index)> action) { m_tileTapped = std::move(action); }

    ImageView* tile(int index) const;
    Label* caption(int index) const;

    static QColor tileColor() { return QColor(59, 56, 80); }

protected:
    void pressEnded(const QPointF& contentPoint, bool tapped) override;

private:
    // Children of the strip's content: they live as long as the strip.
    QList<ImageView*> m_tiles;
    QList<Label*> m_captions;
    int m_itemCount = 0;
    std::function<void(int)> m_tileTapped;
};
