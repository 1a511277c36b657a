/*
 * Shows one content widget at a time over the key window's canvas, on a half-transparent black
 * backdrop, fading with an opacity effect driven by Animation. shared() keeps one presenter in a
 * guarded pointer and makes a new one when the key window changes. present() takes the content by
 * reparenting it, turns both switches back on and fades in. dismiss() sets m_dismissing and fades
 * out, ending in finishDismiss(), which deletes the content, emits dismissed and then runs the
 * stored completion. A completion given while a dismissal is already under way is chained after
 * the earlier one. A filter on the parent and resizeEvent keep the backdrop at the window's size
 * and the content centred.
 */
#include "window/ModalPopup.h"

#include "time/Animation.h"
#include "views/Button.h"
#include "window/Screen.h"
#include "window/Window.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Reads null once the presenter is deleted.
QPointer<ModalPopup> sharedPopup;
// The close button is square, 30 a side, and centred on the content's top-right corner.
constexpr int closeButtonSize = 30;
} // namespace

ModalPopup* ModalPopup::shared()
{
    Window* window = Window::keyWindow();
    // Reused only while it sits in the current key window. With no key window, a parentless
    // presenter is its own window, which is not a Window, so it matches null and is reused.
    if (sharedPopup && qobject_cast<Window*>(sharedPopup->window()) == window)
        return sharedPopup;
    if (sharedPopup)
        sharedPopup->deleteLater();
    sharedPopup = new ModalPopup(window);
    if (window) {
        sharedPopup->setGeometry(window->canvas()->rect());
        window->addOverlay(sharedPopup);
    } else {
        // With no window it stands alone at the configured landscape screen size.
        sharedPopup->resize(Screen::landscapeSize().toSize());
    }
    sharedPopup->hide();
    return sharedPopup;
}

ModalPopup::ModalPopup(QWidget* parent)
    : QWidget(parent)
    , m_closeButton(new Button(this))
{
    setObjectName(QStringLiteral("modalPopup"));
    m_closeButton->setObjectName(QStringLiteral("modalPopupClose"));
    // The multiplication sign is the close mark.
    m_closeButton->setTitle(QStringLiteral("\u00d7"));
    m_closeButton->setTitleFont([] {
        QFont font;
        font.setPixelSize(20);
        font.setBold(true);
        return font;
    }());
    m_closeButton->setBackgroundColor(QColor(0, 0, 0, 170));
    m_closeButton->resize(closeButtonSize, closeButtonSize);
    m_closeButton->setTapAction([this] { dismiss(true); });
    m_closeButton->hide();
    // Owned by the widget. setFade() casts graphicsEffect() to this type, so no other effect may
    // replace it.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    setFade(1);
    // The backdrop follows the window (which turns to portrait and back).
    if (parent)
        parent->installEventFilter(this);
}

bool ModalPopup::eventFilter(QObject* watched, QEvent* event)
{
    // Only the parent's resize events are acted on, and every event still passes on.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ModalPopup::present(QWidget* content, bool animated)
{
    if (!content)
        return;
    // A running fade is stopped so it cannot finish an earlier dismissal over the new content.
    if (m_fade)
        m_fade->stop();
    // Presenting during a fade-out cancels that dismissal, and its completion is dropped without
    // running.
    m_dismissing = false;
    m_dismissCompletion = nullptr;
    // The old content is deleted at once, but only when it differs. Presenting the same widget
    // again keeps it.
    if (m_content && m_content != content)
        delete m_content.data();
    m_content = content;
    content->setParent(this);
    content->show();
    // Both switches go back on at each presentation, whatever the previous one set.
    m_showsCloseButton = true;
    m_dismissOnTapOutside = true;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    layoutContent();
    show();
    raise();
    if (!animated) {
        setFade(1);
        return;
    }
    setFade(0);
    // Fades from 0 to 1 over 200 ms, easing out.
    m_fade = Animation::run(this, fadeMs, [this](double t) { setFade(t); }, {}, Animation::Curve::EaseOut);
}

void ModalPopup::dismiss(bool animated, std::function<void()> completion)
{
    if (!m_content || m_dismissing) {
        if (m_dismissing && completion) {
            // During a fade-out, the new completion is chained after the one already waiting, so
            // both run in order once the content is gone.
            auto previous = std::move(m_dismissCompletion);
            m_dismissCompletion = [previous, completion] {
                if (previous)
                    previous();
                completion();
            };
        } else if (completion) {
            // Nothing is shown, so the completion runs now, before dismiss() returns.
            completion();
        }
        return;
    }
    m_dismissing = true;
    // This replaces any earlier completion. The branch above ensures none is waiting here.
    m_dismissCompletion = std::move(completion);
    if (m_fade)
        m_fade->stop();
    if (!animated) {
        finishDismiss();
        return;
    }
    m_fade = Animation::run(this, fadeMs, [this](double t) { setFade(1.0 - t); },
                            [this](bool finished) {
                                // A fade stopped before its end does not finish the dismissal.
                                // present() stops it in exactly this way.
                                if (finished)
                                    finishDismiss();
                            },
                            Animation::Curve::EaseIn);
}

void ModalPopup::finishDismiss()
{
    hide();
    delete m_content.data();
    m_content = nullptr;
    m_closeButton->hide();
    m_dismissing = false;
    // Taken out before the signal, so a handler that presents or dismisses again starts with no
    // completion, and this one runs once.
    auto completion = std::move(m_dismissCompletion);
    m_dismissCompletion = nullptr;
    // dismissed comes before the completion runs.
    emit dismissed();
    if (completion)
        completion();
}

void ModalPopup::setShowsCloseButton(bool shows)
{
    m_showsCloseButton = shows;
    // Laid out again so the button shows or hides now.
    layoutContent();
}

void ModalPopup::setDismissesOnTapOutside(bool dismisses)
{
    // Read at the next release.
    m_dismissOnTapOutside = dismisses;
}

void ModalPopup::setFade(double fade)
{
    // The fade is the opacity: 0 is invisible, 1 is opaque.
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(fade);
}

void ModalPopup::layoutContent()
{
    if (!m_content) {
        m_closeButton->hide();
        return;
    }
    const QSize size = m_content->size();
    // Centred at its own size: content of 300x200 in 667x375 goes to (183, 87).
    m_content->move((width() - size.width()) / 2, (height() - size.height()) / 2);
    const QRect frame = m_content->geometry();
    // right() + 1 is the content's right edge; half the button size is taken from it and from the
    // top.
    m_closeButton->move(frame.right() + 1 - closeButtonSize / 2, frame.top() - closeButtonSize / 2);
    m_closeButton->setVisible(m_showsCloseButton);
    // Raised above the content, which is added after the button and would otherwise cover it.
    m_closeButton->raise();
}

void ModalPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at 128 of 255.
    painter.fillRect(rect(), QColor(0, 0, 0, backdropAlpha));
}

void ModalPopup::mousePressEvent(QMouseEvent* event)
{
    // The backdrop takes every touch; only a tap outside the content may close the pop-up.
    event->accept();
    // Counts as outside when there is no content too.
    m_pressOutside = !(m_content && m_content->geometry().contains(event->position().toPoint()));
}

void ModalPopup::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool outside = !(m_content && m_content->geometry().contains(event->position().toPoint()));
    // Closes only when the press and the release both fall outside the content, the switch is on,
    // and no dismissal is running. A drag that starts on the content does not close it.
    if (m_pressOutside && outside && m_dismissOnTapOutside && isPresenting())
        dismiss(true);
    m_pressOutside = false;
}

void ModalPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the content centred after the presenter follows the window's size.
    layoutContent();
}
