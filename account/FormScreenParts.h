#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

class Button;
class HyperlinksButton;
class ImageView;
class Label;
class ScrollView;
class TextField;
class View;
class QWidget;

// The look the account form screens share (login, registration, password reset, profile editor):
// the 44-point top bar, the bordered rows, the text fields, the get-code link, and the animated
// moves of the form when a field takes the keyboard.
class FormScreenParts
{
public:
    static QColor rowColor() { return QColor(59, 56, 80); }
    static QColor rowBorderColor() { return QColor(0, 158, 237); }
    static QColor placeholderColor() { return QColor(140, 137, 159); }
    static constexpr qint64 offsetAnimationMs = 500;

    // The back button (0, 0, 80, 44) with its arrow; tapping it runs back.
    static Button* backButton(QWidget* screen, std::function<void()> back);
    // A white title in system font 17.
    static Label* title(QWidget* screen, const QRectF& frame, const QString& text);
    // The line under the bar, W wide.
    static ImageView* barLine(QWidget* screen, double W);
    // The form below the bar: (0, 44, W, H - 44), bouncing, no indicators.
    static ScrollView* form(QWidget* screen, double W, double H);
    // A row of the form: the row colour with a thin blue border.
    static View* row(QWidget* parent, const QRectF& frame);
    // A field of a row: system font 14, white text, the clear button while editing, the
    // placeholder in its own grey.
    static TextField* field(QWidget* row, const QRectF& frame, const QString& placeholder);
    // The get-code link at frame: "获取验证码" in system font 13, blue with its underline.
    static HyperlinksButton* getCodeButton(QWidget* row, const QRectF& frame);

    // Moves the form's content to offset over half a second.
    static void animateOffset(ScrollView* form, const QPointF& offset);
};
