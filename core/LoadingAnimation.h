#pragma once

#include "views/View.h"

// The loading pop-up: a small frame-by-frame animation ("load_2.png" to "load_8.png", one second
// a cycle) in the shared modal pop-up, which the user cannot close. Used through the two class
// operations only.
class LoadingAnimation : public View
{
    Q_OBJECT
public:
    explicit LoadingAnimation(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~LoadingAnimation() override;

    // Shows the pop-up (replacing whatever the shared pop-up shows). Missing frame images are
    // left out; with none at all the pop-up shows nothing but still blocks touches.
    static void beginLoading();
    // Hides the shared pop-up with animation; nothing when it shows nothing.
    static void endLoading();

    static constexpr qint64 cycleMs = 1000;
};
