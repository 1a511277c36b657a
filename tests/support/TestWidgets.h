#pragma once

#include "ViewTag.h"

#include <QColor>
#include <QWidget>

// Finding and touching widgets in screen tests.
template <class T = QWidget>
T* findByTag(QWidget* root, int tag)
{
    return qobject_cast<T*>(viewWithTag(root, tag));
}

template <class T = QWidget>
T* findByName(QWidget* root, const QString& objectName)
{
    return root ? root->findChild<T*>(objectName) : nullptr;
}

// A left click at the widget's centre (or at pos in its coordinates), as a finger tap.
void tap(QWidget* widget);
void tap(QWidget* widget, QPoint pos);
// A left click at the widget's centre (or at pos in its coordinates) as the window system
// delivers a real one: to the window, which hands it to whatever takes touches there (a view
// that lets touches through is passed over). The widget must be shown in a window.
void click(QWidget* widget);
void click(QWidget* widget, QPoint pos);
// What typing text does to a text field or text view: the text committed through the input
// method, as a keyboard of any language delivers it.
void typeText(QWidget* widget, const QString& text);
// The widget's frame in the coordinates of ancestor.
QRect frameIn(const QWidget* widget, const QWidget* ancestor);
// Whether two colours match within tolerance in each channel (screenshots are antialiased).
bool colorNear(const QColor& a, const QColor& b, int tolerance = 2);
// A PNG picture of one colour, as an image server would send it.
QByteArray pngOfColour(const QColor& colour, QSize size = QSize(8, 4));
