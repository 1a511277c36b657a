#include "window/Toast.h"

#include "time/Animation.h"
#include "time/Timer.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <algorithm>

Toast::Toast(QWidget* view, const QString& text, const ToastStyle& style)
    : QWidget(view)
    , m_style(style)
    , m_label(new QLabel(text, this))
{
    setObjectName("toast");
    setAttribute(Qt::WA_StyledBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setStyleSheet("#toast { background: rgba(0, 0, 0, 204); border-radius: 8px; }"
                  "#toast QLabel { color: white; }");
    QFont font = m_label->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setObjectName("toastLabel");
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    setFade(0);
    layoutInView();
}

Toast* Toast::show(QWidget* view, const QString& text, const ToastStyle& style)
{
    if (!view)
        return nullptr;
    auto* toast = new Toast(view, text, style);
    toast->QWidget::show();
    toast->raise();
    Animation::run(toast, fadeMs, [toast](double t) { toast->setFade(t); }, {}, Animation::Curve::EaseOut);
    after(style.hideAfterMs, toast, [toast] {
        Animation::run(toast, fadeMs, [toast](double t) { toast->setFade(1.0 - t); },
                       [toast](bool) { toast->deleteLater(); }, Animation::Curve::EaseIn);
    });
    return toast;
}

QString Toast::text() const
{
    return m_label->text();
}

void Toast::setFade(double fade)
{
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(fade * m_style.opacity);
}

void Toast::layoutInView()
{
    // The text stays on one line; the box grows with it, never below its minimum size.
    const QSize textSize = m_label->sizeHint();
    const double width = std::max<double>(textSize.width() + 2 * margin, m_style.minimumSize.width());
    const double height = std::max<double>(textSize.height() + 2 * margin, m_style.minimumSize.height());
    const QWidget* view = parentWidget();
    const double centreX = view->width() / 2.0;
    const double centreY = view->height() / 2.0 + m_style.yOffset;
    setGeometry(QRectF(centreX - width / 2, centreY - height / 2, width, height).toRect());
    m_label->setGeometry(rect());
}
