#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

// Recognises a tap (a press and a release close to it) anywhere on a view or its descendants, as
// a tap recogniser attached to a view does: it watches the touches on their way and takes none of
// them, so the views beneath keep working (a scroll view still scrolls). Controls keep their own
// taps: a tap on a button, a text field or a text view is not recognised. shouldReceiveTouch may
// turn away a tap by the view it landed on. The recogniser belongs to its view.
class TapGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    TapGestureRecognizer(QWidget* view, std::function<void()> action);
    ~TapGestureRecognizer() override;

    QWidget* view() const { return m_view; }
    // Asked with the innermost view a tap landed on; false ignores the tap.
    void setShouldReceiveTouch(std::function<bool(QWidget* touched)> filter);
    // Where the tap being recognised (or the last one) went down, in view's coordinates: for the
    // filter and the action.
    QPoint locationInView(const QWidget* view) const { return view->mapFromGlobal(m_pressGlobal); }

    // How far (in points) a release may be from its press and still make a tap.
    static constexpr int allowableMovement = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isControl(QWidget* widget) const;

    QPointer<QWidget> m_view;
    std::function<void()> m_action;
    std::function<bool(QWidget*)> m_filter;
    QPointer<QWidget> m_touched;
    QPoint m_pressGlobal;
    quint64 m_pressTimestamp = 0;
    bool m_tracking = false;
};
