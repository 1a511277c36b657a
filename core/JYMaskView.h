#pragma once

#include "views/BezierPath.h"
#include "views/View.h"

#include <QColor>
#include <QList>
#include <QPainterPath>

// A dimming layer: it covers its bounds with a translucent colour (black at opacity 0.7 unless
// set), except for transparent holes. The bounds and the holes are filled by the even-odd rule, so
// where two holes overlap the area is dimmed again. The mask takes every touch that lands on it,
// inside its holes too: a hole shows what lies beneath but does not pass touches to it.
class JYMaskView : public View
{
    Q_OBJECT
public:
    explicit JYMaskView(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~JYMaskView() override;

    QColor maskColor() const { return m_maskColor; }
    // Stores the colour and redraws.
    void setMaskColor(const QColor& color);

    // The bounds rectangle followed by every hole.
    QPainterPath overlayPath() const { return m_overlayPath; }
    // The holes, in the order they were added.
    QList<QPainterPath> transparentPaths() const { return m_transparentPaths; }

    // Removes every hole and redraws.
    void reset();
    void addTransparentPath(const QPainterPath& path);
    void addTransparentRect(const QRectF& rect);
    void addTransparentRoundedRect(const QRectF& rect, double cornerRadius);
    void addTransparentRoundedRectByRoundingCorners(const QRectF& rect, BezierPath::RectCorners corners,
                                                    const QSizeF& cornerRadii);
    void addTransparentOvalRect(const QRectF& rect);

    // Rebuilds the overlay path from the bounds and the holes and redraws.
    void refreshMask();

protected:
    void setUp();
    QPainterPath generateOverlayPath() const;
    QPainterPath currentOverlayPath() const;

    void drawContent(QPainter& painter, const QRectF& bounds) override;
    // layoutSubviews: the dimmed area follows the view's size.
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QColor m_maskColor;
    QPainterPath m_overlayPath;
    QList<QPainterPath> m_transparentPaths;
};
