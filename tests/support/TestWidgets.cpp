/*
 * Simulated input and picture checks for widget tests. tap sends its click to the widget itself.
 * click, drag and turnWheel instead enter through the top-level window, so the window's own
 * routing picks the receiver. The picture helpers either render a widget alone or grab what the
 * screen shows, then compare colours or find where a colour lies.
 */
#include "TestWidgets.h"

#include "views/Label.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

#include <cstdlib>

void tap(QWidget* widget)
{
    tap(widget, widget->rect().center());
}

void tap(QWidget* widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

void click(QWidget* widget)
{
    click(widget, widget->rect().center());
}

void click(QWidget* widget, QPoint pos)
{
    QWidget* top = widget->window();
    // The point is mapped into the top-level widget and sent to its QWindow, so whichever widget
    // lies under it receives the click.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

void drag(QWidget* widget, QPoint pos, int dx, int ms, int holdMs)
{
    drag(widget, pos, QList<DragLeg>{{dx, ms}}, holdMs);
}

void drag(QWidget* widget, QPoint pos, const QList<DragLeg>& legs, int holdMs)
{
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    QPoint at = widget->mapTo(top, pos);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at, 10);
    for (const DragLeg& leg : legs) {
        const QPoint from = at;
        // One move per 10 ms of a leg, at least one. A 100 ms leg with dx 50 makes 10 moves of 5
        // pixels, and the last (i = steps) lands exactly on from + dx.
        const int steps = std::max(1, leg.ms / 10);
        for (int i = 1; i <= steps; ++i) {
            at = from + QPoint(leg.dx * i / steps, leg.dy * i / steps);
            QTest::mouseMove(window, at, 10);
            QTest::qWait(10);
        }
    }
    if (holdMs > 0) {
        // A move to the same point after holdMs, followed by the wait, makes the pointer rest
        // before the release.
        QTest::mouseMove(window, at, holdMs);
        QTest::qWait(holdMs);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 1);
}

void turnWheel(QWidget* widget, QPoint pos, int notches)
{
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, pos);
    // 120 per notch is one step of a common mouse wheel. The event enters as the window system
    // would send it, and the flush delivers it before the function returns.
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), QPointF(at), QPointF(top->mapToGlobal(at)), QPoint(),
                                             QPoint(0, 120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
}

void typeText(QWidget* widget, const QString& text)
{
    // A committed input method event inserts the whole text at once, without key presses.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

QRect frameIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

bool colorNear(const QColor& a, const QColor& b, int tolerance)
{
    // Red, green and blue are compared one channel at a time; alpha is ignored.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QByteArray pngOfColour(const QColor& colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool insideAncestors(const QWidget* widget)
{
    // Up to the top-level window, which scales the canvas to whatever size it has.
    for (const QWidget* w = widget; w->parentWidget() && !w->parentWidget()->isWindow(); w = w->parentWidget())
        if (!w->parentWidget()->rect().contains(frameIn(widget, w->parentWidget())))
            return false;
    return true;
}

bool showsWholeText(const Label* label)
{
    // Wrapping may drop the spaces it breaks at: compare without white space.
    const auto bare = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    return bare(label->displayedLines().join(QString())) == bare(label->text()) && insideAncestors(label);
}

QPixmap solidPixmap(const QColor& color)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(color);
    return pixmap;
}

QImage drawnAlone(QWidget* widget)
{
    QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Only the widget and its children are drawn, on a transparent background, with nothing of its
    // parents.
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

QImage shownInWindow(const QWidget* widget)
{
    // Posted events and pending paints run first, so the grab shows the latest state.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QWidget* top = widget->window();
    const QImage shown = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = top->devicePixelRatioF();
    // The grab is in device pixels: at ratio 2, a 100x50 widget at (10,20) is the area (20,40) of
    // 200x100, cut to the grab's bounds.
    const QRect area = QRectF(QPointF(widget->mapTo(top, QPoint(0, 0))) * ratio, QSizeF(widget->size()) * ratio)
                           .toAlignedRect()
                           .intersected(shown.rect());
    return shown.copy(area);
}

QRect inkBounds(const QImage& image, const std::function<bool(const QColor&)>& ink)
{
    QRect bounds;
    // Reads every pixel and unites 1x1 rectangles into a bounding box; when no pixel matches, the
    // result is an empty QRect.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}
