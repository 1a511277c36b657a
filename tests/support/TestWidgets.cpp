#include "TestWidgets.h"

#include <QTest>

void tap(QWidget* widget)
{
    tap(widget, widget->rect().center());
}

void tap(QWidget* widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

QRect frameIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}
