#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class AlertView;
class Label;
class QPushButton;
class ScrollView;

// Told which button of an alert was tapped. Index 0 is the cancel button when the alert has one;
// the other buttons follow in the order given.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) {}
};

// A modal alert drawn inside the window, above every screen: a dimmed backdrop and a box with an
// optional title, a message and its buttons. A tap on a button tells the delegate and removes the
// alert. The alert carries a tag like any view.
//
// Title and message are often a server's text: they are shown as plain text (markup shows as its
// characters), cut like any outside text (ShownText), and scroll inside the box when they are
// longer than it holds. The box is never taller than the window and its buttons are always on it.
// While the alert is up it has the keyboard: Escape taps the cancel button (the only button when
// there is one), Return and Enter the button that has the focus (the cancel button at first, else
// the first one), Tab and the arrows left and right move between the buttons, and up, down and
// the page keys scroll the text.
class AlertView : public QWidget
{
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles);
    ~AlertView() override;

    void setTag(int tag);
    int tag() const;

    // Shows the alert in the key window (or as a window of its own when there is none).
    void show();
    bool isVisibleAlert() const { return m_shown; }

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    QString buttonTitleAtIndex(int index) const;
    QPushButton* buttonAtIndex(int index) const;

    // What a tap on the button does.
    void clickButtonAtIndex(int index);

    // The box with the texts and the buttons, and the part of it that scrolls (title and message).
    QWidget* box() const { return m_box; }
    ScrollView* textArea() const { return m_textArea; }
    // The labels of the title and the message (null when there is none).
    Label* titleLabel() const { return m_titleLabel; }
    Label* messageLabel() const { return m_messageLabel; }

    // Alerts currently shown, oldest first.
    static QList<AlertView*> visibleAlerts();

    static constexpr int boxWidth = 270;
    // The least room left between the box and the window's edges.
    static constexpr int windowMargin = 10;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void build();
    // Sizes the texts and the box for the alert's present size, and centres the box.
    void layoutBox();
    // The button Escape taps (-1 when none), and the one that has the focus at first.
    int escapeButton() const;
    int firstFocusButton() const;
    // Moves the focus to the button step places on (wrapping).
    void moveFocus(int step);
    int focusedButton() const;
    void scrollTextBy(double dy);

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    bool m_hasCancel;
    AlertViewDelegate* m_delegate;
    QPointer<QObject> m_delegateObject; // set when the delegate is a QObject, to notice its end
    bool m_delegateIsObject;
    QWidget* m_box = nullptr;
    ScrollView* m_textArea = nullptr;
    Label* m_titleLabel = nullptr;
    Label* m_messageLabel = nullptr;
    QWidget* m_buttonArea = nullptr;
    QList<QPushButton*> m_buttons;
    // Where the keyboard was before the alert took it; it goes back there when the alert goes.
    QPointer<QWidget> m_previousFocus;
    bool m_shown = false;
};
