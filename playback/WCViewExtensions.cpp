/*
 * Applies a change to a view, either at once or as a linear animation. run decides which from the
 * duration, and each public operation supplies one change. The callback runs once either way.
 */
#include "WCViewExtensions.h"

#include "views/View.h"


#include <cmath>

void WCViewExtensions::run(View* view, double duration, const std::function<void(View&)>& changes,
                           Callback callback)
{
    // A null view does nothing, and the callback never runs.
    if (!view)
        return;
    // 0.25 s gives 250 ms. A non-finite duration, or one of zero or less, applies the change at
    // once and calls the callback before returning.
    const qint64 ms = std::isfinite(duration) ? std::llround(duration * 1000) : 0;
    if (ms <= 0) {
        changes(*view);
        if (callback)
            callback();
        return;
    }
    view->animate(ms, changes, [callback](bool) {
        if (callback)
            callback();
    }, AnimationCurve::Linear);
}

void WCViewExtensions::rotateView(View* view, int degrees, double duration, Callback callback)
{
    // 90 degrees gives about 1.5708. The value is added to the current rotation, so the View
    // rotation is held in radians.
    const double radians = degrees * 3.141592653589793 / 180;
    run(view, duration, [radians](View& v) { v.setRotation(v.rotation() + radians); }, std::move(callback));
}

void WCViewExtensions::scaleViewToSize(View* view, const QSizeF& size, double duration, Callback callback)
{
    // Multiplies the current scale: size (2, 0.5) on scale 1 gives 2 and 0.5.
    run(view, duration, [size](View& v) { v.setScale(v.scaleX() * size.width(), v.scaleY() * size.height()); },
        std::move(callback));
}

void WCViewExtensions::curlViewUpForDuration(View* view, double duration, Callback callback)
{
    fadeViewOutForDuration(view, duration, std::move(callback));
}

void WCViewExtensions::curlViewDownForDuration(View* view, double duration, Callback callback)
{
    fadeViewInForDuration(view, duration, std::move(callback));
}

void WCViewExtensions::fadeViewInForDuration(View* view, double duration, Callback callback)
{
    run(view, duration, [](View& v) { v.setOpacity(1); }, std::move(callback));
}

void WCViewExtensions::fadeViewOutForDuration(View* view, double duration, Callback callback)
{
    run(view, duration, [](View& v) { v.setOpacity(0); }, std::move(callback));
}
