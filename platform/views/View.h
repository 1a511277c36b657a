#pragma once

#include "time/AnimationCurve.h"

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class Animation;
class QPainter;

// A plain view with the looks every kind of view shares: a background colour, rounded corners, a
// border drawn above its children, an opacity, an optional gradient alpha mask, and a layer-like
// geometry: a bounds size, the position in the parent where its anchor point sits, and a
// transform (scale, then rotation) about that anchor point. The frame may be fractional; the
// widget covers the transformed frame's bounding box in whole points and draws at the exact
// place inside it. Opacity, transform and mask apply to the view's own drawing, not to its
// children (which are laid out in the untransformed widget).
//
// Setting the widget's geometry directly (setGeometry, move, resize, layouts) is taken as a new
// untransformed frame.
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    explicit View(const QRectF& frame, QWidget* parent = nullptr);
    ~View() override;

    // --- looks ---
    // An invalid colour is clear, the default.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_cornerRadius; }
    // The border is drawn inside the bounds, above the view's children.
    void setBorderWidth(double width);
    double borderWidth() const { return m_borderWidth; }
    void setBorderColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }
    // 0 to 1, for the view's own drawing.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    // With rounded corners: the view's content is cut to the rounded shape.
    void setClipsToBounds(bool clips);
    bool clipsToBounds() const { return m_clipsToBounds; }
    // A view without user interaction lets touches through to whatever lies beneath it.
    void setUserInteractionEnabled(bool enabled);
    bool isUserInteractionEnabled() const;
    // Multiplies the view's drawing by the alpha of a linear gradient running from start to end
    // (unit points of the bounds, (0, 0) the top left).
    void setGradientMask(const QPointF& startUnit, const QPointF& endUnit, const QGradientStops& stops);
    void clearGradientMask();
    bool hasGradientMask() const { return m_mask.has_value(); }

    // --- geometry ---
    // Sets the bounds size and the position so that the untransformed view covers frame.
    void setFrame(const QRectF& frame);
    // The bounding box of the transformed bounds, in the parent's coordinates.
    QRectF frame() const;
    QSizeF boundsSize() const { return m_size; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_size); }
    void setBoundsSize(const QSizeF& size);
    // Where the anchor point sits in the parent.
    QPointF position() const { return m_position; }
    void setPosition(const QPointF& position);
    // The centre of the untransformed frame.
    QPointF center() const;
    void setCenter(const QPointF& center);
    // A unit point of the bounds, (0.5, 0.5) by default. Changing it moves the view on screen
    // (the position stays); see moveAnchorPointKeepingPlace for the other kind.
    QPointF anchorPoint() const { return m_anchor; }
    void setAnchorPoint(const QPointF& unitPoint);
    // Changes the anchor point and moves the position so that the view stays where it is.
    void moveAnchorPointKeepingPlace(const QPointF& unitPoint);
    // Clockwise on screen, in radians.
    double rotation() const { return m_rotation; }
    void setRotation(double radians);
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    void setScale(double sx, double sy);
    void setScale(double s) { setScale(s, s); }
    // Scale then rotation, about the anchor point (the anchor is the origin).
    QTransform transform() const;
    // Maps a point of the bounds to the parent's coordinates.
    QPointF mapBoundsToParent(const QPointF& point) const;

    // Animates what changes does to this view (bounds size, position, rotation, scale, opacity,
    // background colour) from the current values to the new ones. Values that changes leaves
    // alone are not touched, so animations of different values can run side by side.
    Animation* animate(qint64 durationMs, const std::function<void(View&)>& changes,
                       std::function<void(bool finished)> completion = {},
                       AnimationCurve curve = AnimationCurve::EaseInOut, qint64 delayMs = 0);

protected:
    // Draws the view's own content in bounds coordinates, above the background and below the
    // border. The default draws nothing.
    virtual void drawContent(QPainter& painter, const QRectF& bounds);
    // Whether drawContent would draw anything now (the default: it may). A view without content
    // or background is not painted at all.
    virtual bool hasContent() const { return true; }

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

    // Lets the subclass draw outside the usual order (used by the border layer).
    void paintLayer(QPainter& painter, bool border);

private:
    struct GradientMask
    {
        QPointF start;
        QPointF end;
        QGradientStops stops;
    };
    struct State
    {
        QSizeF size;
        QPointF position;
        double rotation;
        double scaleX;
        double scaleY;
        double opacity;
        QColor background;
    };
    class BorderLayer;
    friend class BorderLayer;

    State state() const;
    void applyState(const State& state);
    void applyGeometry();
    void updateBorderLayer();
    QTransform boundsToWidget() const;

    QColor m_backgroundColor;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    double m_opacity = 1.0;
    bool m_clipsToBounds = false;
    std::optional<GradientMask> m_mask;

    QSizeF m_size;
    QPointF m_position;
    QPointF m_anchor{0.5, 0.5};
    double m_rotation = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    QRect m_appliedGeometry;
    bool m_applying = false;
    QPointer<QWidget> m_borderLayer;
};
