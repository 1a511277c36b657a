#pragma once

#include <functional>

class Button;
class View;

// The two special-offer tiles of the home screens' 特惠 page: the shop tile (tag 5000) and the
// video tile (5001), each a picture button cardWidth wide and 216/332 of that high at top, 30
// points from the page's left edge and from each other, with its base picture beneath it
// covering its lowest 18 points.
class TehuiTiles
{
public:
    static void add(View* page, double cardWidth, double top, const std::function<void(Button*)>& action);

    static constexpr int firstTag = 5000;
};
