#pragma once

#include <functional>

class Button;
class QColor;
class QString;
class QWidget;

// The 44-point bar at the top of the live screens: a background, the divider picture along its
// foot, a back button at the left and a centred white title.
class LiveTitleBar
{
public:
    // Adds the bar across width to screen and returns its back button, which calls back.
    static Button* add(QWidget* screen, double width, const QColor& background, const QString& title,
                       int fontSize, const std::function<void()>& back);
};
