/*
 * Adds the two special-offer tiles to a page. Each is a tagged picture button with an icon and a
 * caption, plus a base picture on the page, and each tap passes the tapped button to the caller's
 * action.
 */
#include "TehuiTiles.h"

#include "base/Resources.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/ViewTag.h"

namespace {

// The image names for one tile: its background, the base beneath it, its icon and its caption.
struct Tile
{
    const char* background;
    const char* base;
    const char* icon;
    const char* caption;
};
const Tile tiles[2] = {
    {"tehuiBg1", "tehuiBg2", "icon_tehui_shangdianbg", "icon_tehui_shangdian"},
    {"tehuiBg3", "tehuiBg4", "icon_tehui_shipinbg", "icon_tehui_shipin"},
};

ImageView* picture(const char* name, QWidget* parent)
{
    auto* view = new ImageView(parent);
    view->setImage(Resources::image(QString::fromLatin1(name)));
    return view;
}

} // namespace

void TehuiTiles::add(View* page, double cardWidth, double top, const std::function<void(Button*)>& action)
{
    const double w = cardWidth;
    const double h = w * 216 / 332;
    for (int i = 0; i < 2; ++i) {
        const Tile& tile = tiles[i];
        // Tiles start 30 points in and 30 apart: with w 332 (h 216), x is 30 and 392.
        const double x = w * i + 30 * (i + 1);
        auto* button = new Button(page);
        button->setObjectName(QStringLiteral("specialOffer%1").arg(i));
        button->setGeometry(QRectF(x, top, w, h).toRect());
        setTag(button, firstTag + i);
        // The lambda captures the button itself, so the action can tell which tile was tapped.
        button->setTapAction([button, action] { action(button); });
        picture(tile.background, button)->setFrame(QRectF(0, 0, w, h));
        // A 45-point icon is centred horizontally, with its centre 15 points above the tile's
        // middle. The 81 × 22.5 caption is centred 25 points below the middle.
        picture(tile.icon, button)->setFrame(QRectF(w / 2 - 22.5, h / 2 - 15 - 22.5, 45, 45));
        picture(tile.caption, button)->setFrame(QRectF(w / 2 - 40.5, h / 2 + 25 - 11.25, 81, 22.5));
        // The base is a child of the page, not of the button. It is made after the button, so it
        // stacks above the button's lowest 18 points and runs 72 points below it.
        auto* base = picture(tile.base, page);
        base->setObjectName(QStringLiteral("specialOfferBase%1").arg(i));
        base->setFrame(QRectF(x, top + h - 18, w, 90));
    }
}
