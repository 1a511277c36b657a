#pragma once

#include <QSizeF>
#include <QWidget>

class QLabel;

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
class Toast : public QWidget
{
    Q_OBJECT
public:
    static Toast* show(QWidget* view, const QString& text, const ToastStyle& style = {});

    QString text() const;
    // The toast's opacity as set by its style, apart from the fade in and out.
    double styleOpacity() const { return m_style.opacity; }

    static constexpr qint64 fadeMs = 300;
    static constexpr int margin = 20;

private:
    Toast(QWidget* view, const QString& text, const ToastStyle& style);
    void layoutInView();
    void setFade(double fade);

    ToastStyle m_style;
    QLabel* m_label;
};
