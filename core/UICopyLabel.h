#pragma once

#include "views/Label.h"
#include "window/EditMenu.h"

class Timer;

// A label whose text the user can copy: a double tap, or a press held for one second, highlights
// it in light grey and shows the edit menu with the copy command alone; copying puts the text on
// the clipboard and clears the highlight.
class UICopyLabel : public Label
{
    Q_OBJECT
public:
    explicit UICopyLabel(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~UICopyLabel() override;

    static QColor highlightColor() { return QColor(170, 170, 170); }
    static constexpr qint64 longPressMs = 1000;

    bool canBecomeFirstResponder() const { return true; }
    bool isFirstResponder() const { return m_firstResponder; }
    // Clears the highlight; always agrees.
    bool resignFirstResponder();
    // Only the copy command.
    bool canPerformAction(EditMenu::StandardAction action, QObject* sender = nullptr) const;
    // Puts the text on the clipboard, then resigns.
    void copy(QObject* sender = nullptr);

protected:
    void attachTapHandler();
    void handleTap();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool becomeFirstResponder();

    Timer* m_longPress = nullptr;
    QPointF m_pressPosition;
    bool m_firstResponder = false;
};
