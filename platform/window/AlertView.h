#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class AlertView;
class QPushButton;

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

    // Alerts currently shown, oldest first.
    static QList<AlertView*> visibleAlerts();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    bool m_hasCancel;
    AlertViewDelegate* m_delegate;
    QPointer<QObject> m_delegateObject; // set when the delegate is a QObject, to notice its end
    bool m_delegateIsObject;
    QWidget* m_box = nullptr;
    QList<QPushButton*> m_buttons;
    bool m_shown = false;
};
