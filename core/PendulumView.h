#pragma once

#include "views/View.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class Animation;
class Label;

// A loading indicator: a row of five coloured balls whose outer balls swing out in turn like a
// pendulum, over faint reflections. It swings from creation until stopAnimating(); a pendulum
// taken out of its parent stops and deletes itself.
class PendulumView : public View
{
    Q_OBJECT
public:
    // The reflections in red 0.47, green 0.6, blue 0.89.
    PendulumView(const QRectF& frame, const QString& vcType, QWidget* parent = nullptr);
    // vcType "web" places the balls and reflections 64 points lower.
    PendulumView(const QRectF& frame, const QColor& ballColor, const QString& vcType, QWidget* parent = nullptr);
    ~PendulumView() override;

    static QColor defaultBallColor() { return QColor::fromRgbF(0.47f, 0.6f, 0.89f); }

    // Starts the swing chain unless it runs already.
    void startAnimating();
    // The swing under way finishes; no further swing starts.
    void stopAnimating();
    bool isAnimating() const { return animating; }
    // Whether a swing is moving right now.
    bool isSwinging() const { return m_swinging; }

    // A caption " 努力加载中···" above the balls.
    void createWord();
    // Takes the pendulum out of its parent: it stops and deletes itself.
    void removeFromSuperview();

    QList<View*> balls() const { return m_balls; }
    View* leftBall() const { return m_leftBall; }
    View* rigthBall() const { return m_rigthBall; }
    QList<View*> reflectionBalls() const { return m_reflectionBalls; }
    View* leftReflectionBall() const { return m_leftReflectionBall; }
    View* rightReflectionBall() const { return m_rightReflectionBall; }
    QColor ballColor() const { return m_ballColor; }
    float offset() const { return m_offset; }
    bool shouldAnimate() const { return m_shouldAnimate; }
    QString vcType() const { return m_vcType; }

    static constexpr qint64 halfSwingMs = 200;

protected:
    void createBalls();
    void createReflection();
    View* ball();
    void leftBallPendulate();
    void rightBallPendulate();
    // Moves view's anchor point to the unit point without moving the view on screen.
    void setAnchorPoint(const QPointF& anchorPoint, View* view);

    void changeEvent(QEvent* event) override;

private:
    void swing(View* ball, View* reflection, double angle, double slide, void (PendulumView::*next)());
    void tearDown();

    QList<View*> m_balls;
    View* m_leftBall = nullptr;
    View* m_rigthBall = nullptr;
    QList<View*> m_reflectionBalls;
    View* m_leftReflectionBall = nullptr;
    View* m_rightReflectionBall = nullptr;
    QColor m_ballColor;
    float m_offset = 32;
    bool animating = false;
    bool m_shouldAnimate = false;
    QString m_vcType;
    QSizeF m_createdSize;
    bool m_swinging = false;
    bool m_removed = false;
    QPointer<Animation> m_swing;
};
