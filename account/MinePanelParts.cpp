/*
 * Small factories for the personal centre. Each creates a widget as a child of the given parent,
 * sets its bundle image or text style, and returns it for further setup.
 */
#include "MinePanelParts.h"

#include "base/Resources.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/Window.h"

Label* MinePanelParts::label(QWidget* parent, const QRectF& frame, const QString& text, double fontSize,
                             const QColor& color, Qt::Alignment alignment)
{
    auto* label = new Label(frame, parent);
    label->setText(text);
    label->setFont(Label::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

ImageView* MinePanelParts::image(QWidget* parent, const QRectF& frame, const QString& image)
{
    auto* view = new ImageView(frame, parent);
    view->setImage(Resources::image(image));
    return view;
}

Button* MinePanelParts::imageButton(QWidget* parent, const QRectF& frame, const QString& image)
{
    auto* button = new Button(parent);
    // toRect rounds the fractional frame to whole points.
    button->setGeometry(frame.toRect());
    button->setImage(Resources::image(image));
    return button;
}

Window* MinePanelParts::windowOf(QWidget* screen)
{
    // A screen whose top-level widget is not a Window falls back to the key window.
    if (auto* window = qobject_cast<Window*>(screen->window()))
        return window;
    return Window::keyWindow();
}
