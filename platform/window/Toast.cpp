/*
 * Shows a short message over a view, sized to its text and centred on the view, moved down by the
 * style's yOffset, while every mouse event passes through it. Toast::show() makes one as the
 * view's child and fades it in. After the style's hideAfterMs it fades the toast out and deletes
 * it, so the caller has nothing to free. The fade is multiplied by the style's opacity, so full
 * fade with an opacity of 0.8 gives 0.8.
 */
#include "window/Toast.h"

#include "time/Animation.h"
#include "time/Timer.h"
#include "views/Label.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>

Toast::Toast(QWidget* view, const QString& text, const ToastStyle& style)
    : QWidget(view)
    , m_style(style)
    , m_label(new Label(this))
{
    setObjectName("toast");
    setAttribute(Qt::WA_StyledBackground, true);
    // Touches go through to the view below.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Drawn only because WA_StyledBackground is set above: black at 204 of 255, with corners
    // rounded by 8.
    setStyleSheet("#toast { background: rgba(0, 0, 0, 204); border-radius: 8px; }");
    m_label->setObjectName("toastLabel");
    m_label->setFont(Label::systemFont(16, true));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(Qt::AlignHCenter);
    m_label->setNumberOfLines(maximumLines);
    m_label->setText(text);
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    // Starts invisible; show() fades it in.
    setFade(0);
    layoutInView();
}

Toast* Toast::show(QWidget* view, const QString& text, const ToastStyle& style)
{
    if (!view)
        return nullptr;
    auto* toast = new Toast(view, text, style);
    // QWidget's own show(), not the static Toast::show of the same name.
    toast->QWidget::show();
    toast->raise();
    Animation::run(toast, fadeMs, [toast](double t) { toast->setFade(t); }, {}, Animation::Curve::EaseOut);
    // Counted from the start of the fade-in. The end of the fade-out deletes the toast, whether or
    // not that fade ran to its end.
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
    // fade 0.5 with a style opacity of 0.8 gives 0.4.
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(fade * m_style.opacity);
}

void Toast::layoutInView()
{
    // The box grows with the text up to the view's width, less a margin on each side; the text
    // takes a second line past that, never below the box's minimum size.
    const QWidget* view = parentWidget();
    // Text may be as wide as the view less four margins, so the box, at two margins more, keeps a
    // margin on each side. It is at least 1 so a tiny view still gives a positive width.
    const double widest = std::max(1.0, view->width() - 4.0 * margin);
    const QSizeF textSize = m_label->sizeThatFits(widest);
    const double width = std::max(textSize.width() + 2 * margin, m_style.minimumSize.width());
    const double height = std::max(textSize.height() + 2 * margin, m_style.minimumSize.height());
    const double centreX = view->width() / 2.0;
    const double centreY = view->height() / 2.0 + m_style.yOffset;
    // A view of 400x300 with yOffset 0 and a box of 200x50 gives (100, 125, 200, 50).
    setGeometry(QRectF(centreX - width / 2, centreY - height / 2, width, height).toRect());
    // The label fills the box between the side margins, at its full height.
    m_label->setFrame(QRectF(margin, 0, this->width() - 2 * margin, this->height()));
}
