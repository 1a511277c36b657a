#pragma once

#include "views/ViewTag.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QList>
#include <QWidget>

#include <functional>

class Label;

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
// A left-button drag as the window system delivers one to the widget's window: pressed at pos of
// the widget, moved dx points sideways in steps of 10 ms over ms, let go holdMs after the last
// step. The events carry those times, and the drag takes as long in real time, so whatever
// follows the hand on a timer of its own follows it as it would a user's.
void drag(QWidget* widget, QPoint pos, int dx, int ms, int holdMs = 0);
// The same in legs of their own speed, each after the one before: dx (and dy) points in ms.
struct DragLeg
{
    int dx = 0;
    int ms = 0;
    int dy = 0;
};
void drag(QWidget* widget, QPoint pos, const QList<DragLeg>& legs, int holdMs = 0);
// Notches of a mouse wheel at pos of the widget (positive: turned away from the user, as to go
// up), as the window system delivers them to the widget's window.
void turnWheel(QWidget* widget, QPoint pos, int notches);
// What typing text does to a text field or text view: the text committed through the input
// method, as a keyboard of any language delivers it.
void typeText(QWidget* widget, const QString& text);
// The widget's frame in the coordinates of ancestor.
QRect frameIn(const QWidget* widget, const QWidget* ancestor);
// Whether two colours match within tolerance in each channel (screenshots are antialiased).
bool colorNear(const QColor& a, const QColor& b, int tolerance = 2);
// A PNG picture of one colour, as an image server would send it.
QByteArray pngOfColour(const QColor& colour, QSize size = QSize(8, 4));

// Whether no ancestor of the widget below the top-level window cuts its frame (each holds it whole
// in its own bounds).
bool insideAncestors(const QWidget* widget);
// Whether a label shows its text whole: every line drawn without an ellipsis, and the label not cut
// by an ancestor.
bool showsWholeText(const Label* label);
// What the widget and its children draw, on a transparent picture of its size: no background but
// what they paint themselves.
QImage drawnAlone(QWidget* widget);
// What the window shows where the widget lies, in device pixels: the window as its screen
// grabs it (posted events handled first, so what is pending is painted).
QImage shownInWindow(const QWidget* widget);
// A picture of one colour, 10x10 pixels.
QPixmap solidPixmap(const QColor& color);
// The bounding box of the pixels of image that ink takes for ink; empty when there are none.
QRect inkBounds(const QImage& image, const std::function<bool(const QColor&)>& ink);
