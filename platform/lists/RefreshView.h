#pragma once

#include "views/View.h"

#include <QHash>
#include <QPointer>

class Label;
class RefreshViewDelegate;
class ScrollView;
class Timer;

// The common part of the pull-to-refresh header and footer: a strip attached to a scroll view
// (as its child, moved along with the content, letting touches through), a state with its text,
// and the delegate that is told when loading begins. While loading, the scroll view keeps room
// for the strip (a content inset) and a spinner turns beside the text.
class RefreshView : public View
{
    Q_OBJECT
public:
    enum class State {
        Idle,       // at rest, or pulled less than the threshold
        Pulling,    // pulled past the threshold: loading begins when the finger is lifted
        Refreshing, // loading
    };

    ~RefreshView() override;

    ScrollView* scrollView() const { return m_scrollView; }
    RefreshViewDelegate* delegate() const { return m_delegate; }

    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Refreshing; }
    // Enters the loading state (the delegate is told at once); nothing when already loading or
    // when the view does not load now.
    void beginRefreshing();
    // Back to idle, giving the strip's room back.
    void endRefreshing();

    // The text shown in a state.
    void setTitle(const QString& title, State state);
    QString title(State state) const;
    // The text shown now.
    QString text() const;
    // Whether the spinner turns.
    bool isSpinning() const;

    // How far the strip reaches into the content's margin.
    double stripHeight() const { return m_stripHeight; }

protected:
    RefreshView(RefreshViewDelegate* delegate, ScrollView* scrollView, double stripHeight);

    // Whether loading may begin now.
    virtual bool canRefresh() const { return true; }
    // Places the strip for the scroll view's offset and content.
    virtual void place() = 0;
    // The user moved the content while dragging, and lifted the finger.
    virtual void draggedTo(double overshoot) = 0;
    virtual void dragEnded(double overshoot) = 0;
    // How far the content is pulled past this strip's end of it (negative: not past it).
    virtual double overshoot() const = 0;
    // The room the strip takes at its edge of the scroll view while shown (0: none).
    virtual void setRoom(double room) = 0;

    void setState(State state);
    // Shows text in place of the state's own (empty: the state's text again).
    void setOverrideText(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void drawContent(QPainter& painter, const QRectF& bounds) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateText();

    QPointer<ScrollView> m_scrollView;
    RefreshViewDelegate* m_delegate;
    double m_stripHeight;
    State m_state = State::Idle;
    QHash<int, QString> m_titles;
    QString m_overrideText;
    Label* m_label;
    Timer* m_spinTimer;
    int m_spinStep = 0;
};
