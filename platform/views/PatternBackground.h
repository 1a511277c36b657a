#pragma once

class QPixmap;
class QWidget;

// Fills the background of view with image repeated from its top-left corner (a clear image
// leaves the view clear).
void setPatternBackground(QWidget* view, const QPixmap& image);
