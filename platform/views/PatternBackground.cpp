/*
 * Tiles a picture as the widget's palette background.
 */
#include "views/PatternBackground.h"

#include <QBrush>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

void setPatternBackground(QWidget* view, const QPixmap& image)
{
    if (!view || image.isNull())
        return;
    QPalette palette = view->palette();
    palette.setBrush(QPalette::Window, QBrush(image));
    view->setPalette(palette);
    // Without this, the window brush goes unpainted.
    view->setAutoFillBackground(true);
}
