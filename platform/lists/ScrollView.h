#pragma once

#include "views/View.h"

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class Animation;
class QScroller;

// A view that shows a part of a larger content and moves over it: by dragging (kinetic, through
// QScroller, with the mouse's left button or a finger), by the wheel, or by code.
//
// Like every View it has a background colour (clear by default), a border and rounded corners.
// Children that scroll go into contentView(); the scroll view's own children stay put (the
// indicators among them). Positions are in points of the content: the content offset is the
// content point shown at the view's top-left corner. The offset may be set anywhere by code;
// dragging moves it within the scrollable range (plus the bounce, when allowed), the wheel within
// the range only.
//
// The scrollable range runs from (-inset.left, -inset.top) to
// (max(content width + inset.right - view width, -inset.left), the same for the height).
class ScrollView : public View
{
    Q_OBJECT
public:
    enum class DecelerationRate { Normal, Fast };

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    // The parent of the scrolling children. Its top-left corner is content point (0, 0).
    QWidget* contentView() const { return m_contentView; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);

    QPointF contentOffset() const { return m_contentOffset; }
    // Moves to offset; animated, it glides there (and emits didEndScrollingAnimation at the end).
    // A move by code stops any drag or glide in progress.
    void setContentOffset(const QPointF& offset, bool animated = false);

    // Extra room around the content (pull-to-refresh headers use it).
    QMarginsF contentInset() const { return m_contentInset; }
    void setContentInset(const QMarginsF& inset);

    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // The offset moved into the scrollable range.
    QPointF clampedContentOffset(const QPointF& offset) const;
    // The part of the content shown, in content points.
    QRectF visibleRect() const;
    // Moves the least needed so that rect (content points) is shown, as far as the range allows.
    void scrollRectToVisible(const QRectF& rect, bool animated = false);

    // Off: the user can neither drag nor wheel; code still sets the offset.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    // Off: the wheel leaves this view alone and goes on to the views around it; dragging still
    // moves it. On by default.
    bool scrollsWithWheel() const { return m_scrollsWithWheel; }
    void setScrollsWithWheel(bool on) { m_scrollsWithWheel = on; }
    // On: a drag or a fling comes to rest on a multiple of the view's size.
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled);
    // On (the default): a drag may go past the ends and springs back.
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces);
    // On: the content springs in that direction even when it fits in the view.
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on);
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on);
    DecelerationRate decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(DecelerationRate rate);

    // Thin bars showing the position while the content moves (both on by default).
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows);
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows);

    // The user's finger (or mouse) is down and moving the content.
    bool isDragging() const { return m_dragging; }
    // The content glides on after a fling.
    bool isDecelerating() const { return m_decelerating; }
    // Ends any drag, glide or animated move where it is.
    void stopScrolling();

    // The scroller behind dragging (tests drive it with handleInput).
    QScroller* scroller() const;

signals:
    void didScroll();
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void willBeginDecelerating();
    void didEndDecelerating();
    void didEndScrollingAnimation();
    // A press ended where it began, without a drag in between (a tap), at a content point.
    void didTap(const QPointF& contentPoint);

protected:
    // Called after each change of the offset or of the view's size, before didScroll; lists lay
    // out their visible items here.
    virtual void visibleRectChanged() {}
    // A press on the content that may become a tap, in content points.
    virtual void pressBegan(const QPointF& contentPoint);
    // The press ended without a drag in between: tapped when it ended near where it began.
    virtual void pressEnded(const QPointF& contentPoint, bool tapped);
    // A drag began, or the press was taken away.
    virtual void pressCancelled();
    bool isPressed() const { return m_pressed; }

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyOffset(const QPointF& offset);
    void updateContentGeometry();
    void updateScrollerProperties();
    void updateSnapPositions();
    void scrollerStateChanged(int state);
    void cancelAnimation();
    void showIndicators();
    void updateIndicators();
    void hideIndicatorsLater();
    QPointF contentPointAt(const QPointF& viewPoint) const;

    QWidget* m_contentView;
    QWidget* m_horizontalIndicator;
    QWidget* m_verticalIndicator;
    QSizeF m_contentSize;
    QPointF m_contentOffset;
    QMarginsF m_contentInset;
    QPointer<Animation> m_animation;
    bool m_scrollEnabled = true;
    bool m_scrollsWithWheel = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    DecelerationRate m_decelerationRate = DecelerationRate::Normal;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_pressed = false;
    QPointF m_pressPoint;
    int m_scrollerState = 0;
    int m_indicatorGeneration = 0;
    double m_wheelRemainder = 0;
};
