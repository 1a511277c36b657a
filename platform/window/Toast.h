#pragma once

#include <QSizeF>
#include <QWidget>

class Label;

struct ToastStyle
{
    QSizeF minimumSize;      // the box is at least this large
    double yOffset = 0;      // the box's centre sits this far below the view's centre
    double opacity = 1.0;    // of the whole toast
    qint64 hideAfterMs = 2000;
};

// A short text shown in a box over a view, hidden on its own after a while. Each call makes its
// own toast; one still showing stays and hides on its own schedule. The toast removes itself once
// hidden, and goes with its view.
//
// The text is often a server's message: it is shown as plain text, on one line while it fits the
// view's width and on two at most, the second cut with "…" (a text of a megabyte costs what two
// lines cost). The box grows with the text, never below its minimum size nor past the view.
class Toast : public QWidget
{
    Q_OBJECT
public:
    static Toast* show(QWidget* view, const QString& text, const ToastStyle& style = {});

    QString text() const;
    // The label that shows the text.
    Label* label() const { return m_label; }
    // The toast's opacity as set by its style, apart from the fade in and out.
    double styleOpacity() const { return m_style.opacity; }

    static constexpr qint64 fadeMs = 300;
    static constexpr int margin = 20;
    static constexpr int maximumLines = 2;

private:
    Toast(QWidget* view, const QString& text, const ToastStyle& style);
    void layoutInView();
    void setFade(double fade);

    ToastStyle m_style;
    Label* m_label;
};
