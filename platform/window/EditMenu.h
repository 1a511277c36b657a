#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class Button;

// The shared edit menu: a row of commands (Copy, Paste, ...) in a small dark box pointed at a
// rectangle of a view, above it when there is room, else below. A tap on a command runs it and
// hides the menu; a tap anywhere else hides it too.
class EditMenu : public QWidget
{
    Q_OBJECT
public:
    // The usual commands, in the order the menu shows them.
    enum class StandardAction { Cut, Copy, Paste, Select, SelectAll, Delete };
    static QString standardTitle(StandardAction action);
    static QList<StandardAction> standardActions();

    struct Item
    {
        QString title;
        std::function<void()> action;
    };

    // The menu of the window of view (the key window when view is null).
    static EditMenu* shared(QWidget* view = nullptr);

    void setMenuItems(const QList<Item>& items);
    QStringList itemTitles() const;
    // rect in view's coordinates.
    void setTargetRect(const QRect& rect, QWidget* view);
    void setMenuVisible(bool visible, bool animated = true);
    bool isMenuVisible() const { return m_visible; }
    // The button of a command, for taps.
    Button* itemButton(int index) const;

    static constexpr int itemHeight = 36;
    static constexpr int arrowGap = 6;

signals:
    void menuHidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit EditMenu(QWidget* parent);
    void rebuild();
    void place();

    QList<Item> m_items;
    QList<Button*> m_buttons;
    QPointer<QWidget> m_targetView;
    QRect m_targetRect;
    bool m_visible = false;
};
