/*
 * Shows a list of images as framed pictures, one per page, in a scroll view on a dark translucent
 * background, and closes by pinching. Layout sizes the scroll view and its content from the image
 * count and paging direction, builds the pictures once, and arms the pinch gesture when
 * pinch-to-close is allowed. Touch pinches, trackpad zoom gestures and Ctrl with the wheel all
 * feed pinchGestureAction. It scales the whole view while a snapshot of the pages stands in for
 * the hidden scroll view. On release the explorer closes if it has shrunk to half its first layout
 * size or less, and otherwise springs back to its saved scale.
 */
#include "WCGalleryExploreView.h"

#include "WCGalleryExploreDataSource.h"
#include "WCGalleryView.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "lists/ScrollView.h"
#include "time/Animation.h"
#include "time/Timer.h"
#include "views/ImageView.h"
#include "window/Screen.h"

#include <QGestureEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// A pause of the wheel this long ends a pinch made with Ctrl and the wheel.
constexpr qint64 kWheelPinchEndMs = 300;

// Formats a size as {width, height} for the log lines.
QString sizeText(const QSizeF& size)
{
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

} // namespace

WCGalleryExploreView::WCGalleryExploreView(const QList<QImage>& images, const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_images(images)
{
    setObjectName(QStringLiteral("WCGalleryExploreView"));
    // Black at alpha 230 of 255, so what lies behind shows faintly.
    setBackgroundColor(QColor(0, 0, 0, 230));
    setFocusPolicy(Qt::StrongFocus);
    m_scrollView = new ScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("exploreScrollView"));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setFrame(QRectF(QPointF(0, 0), frame.size()));
    // Ctrl and the wheel pinch over the pages too, where the wheel would scroll them.
    m_scrollView->installEventFilter(this);
}

WCGalleryExploreView::~WCGalleryExploreView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void WCGalleryExploreView::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    // Lays out at once on showing so the pages exist before the first paint, then takes focus so
    // Escape reaches keyPressEvent.
    layoutSubviews();
    setFocus(Qt::OtherFocusReason);
}

void WCGalleryExploreView::layoutSubviews()
{
    // Not while a pinch has it scaled, nor while it closes.
    if (m_closing || !m_pinchPicture.isNull())
        return;
    // With display type 1 the explorer covers the screen, and the scroll view below follows it.
    if (m_displayType == 1)
        setFrame(Screen::bounds());
    const QRectF pages = frame();
    m_scrollView->setFrame(pages);
    m_scrollView->setShowsHorizontalScrollIndicator(m_showScrollIndictators && m_pagingType == Horizontal);
    m_scrollView->setShowsVerticalScrollIndicator(m_showScrollIndictators && m_pagingType == Vertical);
    // With 3 horizontal images on an 800 by 600 frame the content is 2400 by 600.
    const double count = double(m_images.size());
    m_scrollView->setContentSize(m_pagingType == Vertical ? QSizeF(pages.width(), pages.height() * count)
                                                          : QSizeF(pages.width() * count, pages.height()));
    if (m_canPinchToClose) {
        // The first armed layout records the scale to spring back to and the close threshold: from
        // 800 by 600, a pinch must reach 400 by 300 or less.
        if (!m_initialSaved) {
            m_initialSaved = true;
            m_savedScale = scaleX();
            m_initialSize = pages.size();
            m_minimalSize = m_initialSize / 2;
            yLog() << "MIN SIZE:" << sizeText(m_minimalSize);
        }
        // The flag keeps later layouts from grabbing the gesture again.
        if (!m_pinchArmed) {
            setAttribute(Qt::WA_AcceptTouchEvents, true);
            grabGesture(Qt::PinchGesture);
            m_pinchArmed = true;
        }
    } else if (m_pinchArmed) {
        ungrabGesture(Qt::PinchGesture);
        m_pinchArmed = false;
    }
    // The pages are made once.
    if (!m_pagesBuilt)
        addImagesToScrollView();
}

QImage WCGalleryExploreView::generateImageForGalleryWithImage(const QImage& image) const
{
    return WCGalleryView::framedPicture(image, m_imageBorderColor, m_imageBorderSize);
}

void WCGalleryExploreView::applyShadow(View* picture) const
{
    if (!m_imageShadowColor.isValid() || m_imageShadowOpacity <= 0)
        return;
    // Drawn around the picture itself.
    auto* shadow = new QGraphicsDropShadowEffect;
    QColor color = m_imageShadowColor;
    color.setAlphaF(float(std::clamp(color.alphaF() * m_imageShadowOpacity, 0.0, 1.0)));
    shadow->setColor(color);
    shadow->setOffset(m_imageShadowOffset.width(), m_imageShadowOffset.height());
    shadow->setBlurRadius(m_imageShadowRadius * 2);
    picture->setGraphicsEffect(shadow);
}

void WCGalleryExploreView::addImagesToScrollView()
{
    // Set first, so no later layout builds a second set.
    m_pagesBuilt = true;
    QRectF page(QPointF(0, 0), m_scrollView->boundsSize());
    for (const QImage& image : std::as_const(m_images)) {
        // Inset on every side, then moved 20 lower with its bottom kept: inset 10 on an 800 by 600
        // page gives x 10 to 790, y 30 to 590.
        QRectF place = page.adjusted(m_imageInset, m_imageInset, -m_imageInset, -m_imageInset);
        place.translate(0, 20);
        place.setHeight(place.height() - 20);
        // Children of the scroll view's content, so they scroll with it.
        auto* picture = new ImageView(place, m_scrollView->contentView());
        picture->setObjectName(QStringLiteral("explorePicture"));
        picture->setImage(QPixmap::fromImage(generateImageForGalleryWithImage(image)));
        applyShadow(picture);
        picture->show();
        m_pictures.append(picture);
        // Each picture steps one page along the paging direction.
        if (m_pagingType == Vertical)
            page.translate(0, page.height());
        else
            page.translate(page.width(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Pinch

void WCGalleryExploreView::pinchGestureAction(PinchState state, double scale)
{
    // Ignored while pinching isn't armed or once closing has begun.
    if (!m_pinchArmed || m_closing)
        return;
    if (state == PinchState::Began || state == PinchState::Changed) {
        // The first step swaps the live pages for a snapshot, which drawContent stretches as the
        // view scales.
        beginPinchPicture();
        // scale is cumulative, so each step multiplies by 1 minus the change since the last: 1.0
        // to 0.9 multiplies by 0.9, then 0.9 to 0.8 by 0.9 again.
        const double factor = 1 - (m_previousScaling - scale);
        setScale(scaleX() * factor, scaleY() * factor);
        m_previousScaling = scale;
        yLog() << "VIEW SIZE:" << sizeText(frame().size());
        return;
    }
    // Ended and Cancelled both come here, resetting the step base for the next pinch.
    m_previousScaling = 1;
    const QSizeF size = frame().size();
    // Both sides must be at or under the threshold: 390 by 310 against 400 by 300 springs back.
    if (size.width() <= m_minimalSize.width() && size.height() <= m_minimalSize.height()) {
        close();
        return;
    }
    // The guarded pointer keeps the completion from touching an explorer already deleted.
    const double saved = m_savedScale;
    const QPointer<WCGalleryExploreView> self(this);
    animate(closeMs, [saved](View& v) { v.setScale(saved); }, [self](bool) {
        if (self)
            self->endPinchPicture();
    });
}

void WCGalleryExploreView::beginPinchPicture()
{
    // A snapshot already taken is kept, so a pinch grabs the pages once.
    if (!m_pinchPicture.isNull())
        return;
    m_pinchPicture = m_scrollView->grab();
    m_scrollView->hide();
    update();
}

void WCGalleryExploreView::endPinchPicture()
{
    // Clearing the snapshot also lets layoutSubviews run again.
    m_pinchPicture = {};
    m_scrollView->show();
    update();
}

void WCGalleryExploreView::close()
{
    // A second close while one runs does nothing.
    if (m_closing)
        return;
    // The snapshot stays; m_closing shuts out layout and further pinches.
    beginPinchPicture();
    m_closing = true;
    const QPointer<WCGalleryExploreView> self(this);
    // Shrinks to nothing and fades out over closeMs, then deletes itself if it still exists.
    animate(closeMs, [](View& v) {
        v.setScale(0);
        v.setOpacity(0);
    }, [self](bool) {
        if (self)
            self->deleteLater();
    });
}

void WCGalleryExploreView::drawContent(QPainter& painter, const QRectF& bounds)
{
    // Draws only while a snapshot exists, stretched over the bounds in place of the hidden scroll
    // view.
    if (!m_pinchPicture.isNull())
        painter.drawPixmap(bounds, m_pinchPicture, QRectF(m_pinchPicture.rect()));
}

void WCGalleryExploreView::fadeIn(qint64 durationMs)
{
    // Starts fully clear and raises the effect's opacity linearly from 0 to 1.
    auto* effect = new QGraphicsOpacityEffect;
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    const QPointer<QGraphicsOpacityEffect> fading(effect);
    const QPointer<WCGalleryExploreView> self(this);
    Animation::run(this, durationMs, [fading](double t) {
        if (fading)
            fading->setOpacity(t);
    }, [self, fading](bool) {
        // Removed at the end only if it is still the view's effect, so one set meanwhile survives.
        if (self && fading && self->graphicsEffect() == fading)
            self->setGraphicsEffect(nullptr);
    }, AnimationCurve::Linear);
}

bool WCGalleryExploreView::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // Qt's gesture states map to PinchState; updates and anything else count as Changed.
            PinchState state = PinchState::Changed;
            switch (pinch->state()) {
            case Qt::GestureStarted:
                state = PinchState::Began;
                break;
            case Qt::GestureFinished:
                state = PinchState::Ended;
                break;
            case Qt::GestureCanceled:
                state = PinchState::Cancelled;
                break;
            default:
                break;
            }
            // totalScaleFactor is already cumulative since the gesture began, as
            // pinchGestureAction expects.
            pinchGestureAction(state, pinch->totalScaleFactor());
            gestures->accept(pinch);
            return true;
        }
    }
    // Trackpad zoom gives a delta per event, summed from 1 into a cumulative scale: -0.05 twice
    // gives 0.95, then 0.9.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_wheelScale = 1;
            pinchGestureAction(PinchState::Began, m_wheelScale);
            return true;
        case Qt::ZoomNativeGesture:
            m_wheelScale += gesture->value();
            pinchGestureAction(PinchState::Changed, m_wheelScale);
            return true;
        case Qt::EndNativeGesture:
            m_wheelScale = 1;
            pinchGestureAction(PinchState::Ended, 1);
            return true;
        default:
            break;
        }
    }
    return View::event(event);
}

void WCGalleryExploreView::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl, or while pinching isn't armed, the wheel behaves as usual.
    if (!(event->modifiers() & Qt::ControlModifier) || !m_pinchArmed) {
        View::wheelEvent(event);
        return;
    }
    event->accept();
    // No pending end timer means this notch starts a new pinch.
    const bool began = !m_wheelPinchEnd;
    // A notch of -120 takes 0.1, so three such notches from 1 give 0.7.
    m_wheelScale += event->angleDelta().y() / 1200.0;
    pinchGestureAction(began ? PinchState::Began : PinchState::Changed, m_wheelScale);
    if (!m_wheelPinchEnd)
        m_wheelPinchEnd = std::make_unique<Timer>();
    // Each notch restarts the timer, so the pinch ends kWheelPinchEndMs after the last one.
    m_wheelPinchEnd->start(kWheelPinchEndMs, false, [this] {
        // Released and deleted later because it is running this callback; the empty pointer then
        // marks the next notch as a new pinch.
        m_wheelPinchEnd.release()->deleteLater();
        m_wheelScale = 1;
        pinchGestureAction(PinchState::Ended, 1);
    });
}

bool WCGalleryExploreView::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl-wheel events bound for the scroll view are taken before it scrolls and handled as a
    // pinch.
    if (watched == m_scrollView && event->type() == QEvent::Wheel
        && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return View::eventFilter(watched, event);
}

void WCGalleryExploreView::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the explorer with the same shrink and fade as a pinch close.
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}
