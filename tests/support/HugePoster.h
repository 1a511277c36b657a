#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>

// A poster of 5600 x 5600 pixels in a PNG of about 100 KB, as a careless or hostile image server
// sends it: whole, it would take 125 MB of memory. Its quarters are red, green, blue and yellow
// (top left, top right, bottom left, bottom right), with a patch of noise in the middle that keeps
// it from compressing to nothing. Made once per test run.
QByteArray hugePosterPng();
constexpr int hugePosterSide = 5600;

// The colour of the quarter that the point, in fractions of the picture's width and height,
// lies in.
QColor hugePosterColourAt(QPointF fraction);
