#pragma once

#include <QSizeF>

#include <functional>

class View;

// The view animations of the image gallery. Each starts at once, runs over duration seconds
// (at once when 0 or less) and calls its callback, when given, at the end, whether or not the
// animation finished.
class WCViewExtensions
{
public:
    using Callback = std::function<void()>;

    // Turns the view further by degrees (clockwise), at an even pace.
    static void rotateView(View* view, int degrees, double duration, Callback callback = {});
    // Scales the view's transform by the size's width and height as factors, at an even pace.
    static void scaleViewToSize(View* view, const QSizeF& size, double duration, Callback callback = {});
    // Fades the view out, and in; the platform has no page curl, so these fade.
    static void curlViewUpForDuration(View* view, double duration, Callback callback = {});
    static void curlViewDownForDuration(View* view, double duration, Callback callback = {});
    static void fadeViewInForDuration(View* view, double duration, Callback callback = {});
    static void fadeViewOutForDuration(View* view, double duration, Callback callback = {});

private:
    static void run(View* view, double duration, const std::function<void(View&)>& changes, Callback callback);
};
