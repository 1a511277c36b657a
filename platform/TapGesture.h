#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QWidget;

// Calls an action when a view is tapped: the left button pressed and released inside it without
// moving far. Touches its children leave to it count too. The gesture belongs to the view.
class TapGesture : public QObject
{
    Q_OBJECT
public:
    TapGesture(QWidget* view, std::function<void()> action);
    ~TapGesture() override;

    // How far a touch may move and still be a tap, in points.
    static constexpr double slop = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    std::function<void()> m_action;
    bool m_pressed = false;
    QPointF m_pressAt;
};
