/*
 * Builds a stack of framed, shadowed pictures on first show, and lets later pictures enter it one
 * at a time. layoutSubviews turns every given image into an ImageView once, puts index 0 on top,
 * and turns each picture by stackTurnFor for its index. The last insert lifts the suspension the
 * queue starts with. addImage can be called from any thread: it stores the picture in a locked
 * list and posts runImageQueue to the gallery's thread, which takes one picture, and loadImage
 * keeps the queue suspended until that picture's entry ends. m_images and m_imageViews are
 * appended and removed together, so the explorer a tap opens shows what the stack holds.
 */
#include "WCGalleryView.h"

#include "WCGalleryDelegate.h"
#include "WCGalleryExploreView.h"
#include "WCImageExtensions.h"
#include "WCViewExtensions.h"
#include "time/Animation.h"
#include "views/ImageView.h"
#include "views/TapGestureRecognizer.h"
#include "window/Window.h"

#include <QGraphicsDropShadowEffect>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cmath>

namespace {

constexpr qint64 kExplorerFadeMs = 200;

// Rounds seconds to whole milliseconds, and NaN or infinity gives 0. For example 0.35 gives 350,
// and the unset duration -1 gives -1000, which callers treat as "at once" because they test ms <=
// 0.
qint64 galleryMilliseconds(double seconds)
{
    return std::isfinite(seconds) ? std::llround(seconds * 1000) : 0;
}

} // namespace

WCGalleryView::WCGalleryView(const QList<QImage>& images, const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_images(images)
    , m_random([] { return QRandomGenerator::global()->generate(); })
{
    setObjectName(QStringLiteral("WCGalleryView"));
    // A tap on the gallery opens the explorer through touchAction.
    m_tap = new TapGestureRecognizer(this, [this] { touchAction(); });
}

WCGalleryView::~WCGalleryView() = default;

QList<ImageView*> WCGalleryView::imageViews() const
{
    QList<ImageView*> views;
    // The entries are QPointers, so a picture destroyed elsewhere shows up here as a null entry.
    for (const auto& view : m_imageViews)
        views.append(view.data());
    return views;
}

qsizetype WCGalleryView::waitingImageCount() const
{
    // The lock guards m_waiting, which addImage fills from other threads.
    QMutexLocker lock(&m_waitingLock);
    return m_waiting.size();
}

// ---------------------------------------------------------------------------------------------
// Pictures

QImage WCGalleryView::framedPicture(const QImage& image, const QColor& borderColor, double borderWidth)
{
    // Renders the image through a temporary ImageView of the image's own size, so the border is
    // drawn into the pixels. The transparent ring then adds one pixel on every side: 100×80 gives
    // 102×82.
    ImageView frame(QRectF(QPointF(0, 0), QSizeF(image.size())));
    frame.setImage(QPixmap::fromImage(image));
    // Without a valid colour and a positive width, the picture is drawn plain.
    if (borderColor.isValid() && borderWidth > 0) {
        frame.setBorderColor(borderColor);
        frame.setBorderWidth(borderWidth);
    }
    return WCImageExtensions::transparentBorderImage(WCImageExtensions::imageFromView(&frame), 1);
}

QImage WCGalleryView::generateImageForGalleryWithImage(const QImage& image) const
{
    return framedPicture(image, m_borderColor, m_borderWidth);
}

void WCGalleryView::applyShadow(View* picture) const
{
    if (!m_shadowColor.isValid() || m_shadowOpacity <= 0) {
        // No shadow: passing null removes whatever effect was installed.
        picture->setGraphicsEffect(nullptr);
        return;
    }
    auto* shadow = new QGraphicsDropShadowEffect;
    QColor color = m_shadowColor;
    // Opacity scales the colour's own alpha, clamped to 0..1: alpha 0.8 with opacity 0.5 gives
    // 0.4.
    color.setAlphaF(float(std::clamp(color.alphaF() * m_shadowOpacity, 0.0, 1.0)));
    shadow->setColor(color);
    shadow->setOffset(m_shadowOffset.width(), m_shadowOffset.height());
    shadow->setBlurRadius(m_shadowRadius * 2);
    // Qt's setGraphicsEffect deletes any effect installed before it, so repeated calls from
    // insertImageViewAtIndex never stack shadows.
    picture->setGraphicsEffect(shadow);
}

ImageView* WCGalleryView::makePicture(const QImage& image)
{
    // Each picture covers the whole gallery.
    auto* picture = new ImageView(bounds(), this);
    picture->setObjectName(QStringLiteral("galleryPicture"));
    picture->setImage(QPixmap::fromImage(generateImageForGalleryWithImage(image)));
    applyShadow(picture);
    return picture;
}

View* WCGalleryView::frontPicture() const
{
    const QList<View*> subviews = findChildren<View*>(Qt::FindDirectChildrenOnly);
    // The last direct View child, or null when there is none; loadImage treats it as the current
    // front picture.
    return subviews.isEmpty() ? nullptr : subviews.last();
}

qsizetype WCGalleryView::placeAmongSubviews(View* view) const
{
    // -1 when view is not a direct child of the gallery.
    return findChildren<View*>(Qt::FindDirectChildrenOnly).indexOf(view);
}

// ---------------------------------------------------------------------------------------------
// The stack

WCGalleryView::StackTurn WCGalleryView::stackTurnFor(qsizetype position, bool animated) const
{
    double angle = 0;
    const double i = double(position);
    switch (m_stackRadiusDirection) {
    case Clockwise:
        // Offset 4 at position 3 gives 12 degrees; Anticlockwise gives -12.
        angle = i * m_stackRadiusOffset;
        break;
    case Anticlockwise:
        angle = -(i * m_stackRadiusOffset);
        break;
    case Random: {
        // An offset below one degree leaves no room for a random step: no turn.
        const quint32 bound = m_stackRadiusOffset >= 1 ? quint32(m_stackRadiusOffset) : 0;
        if (bound > 0) {
            // The step is drawn from 0..bound-1 and multiplied by position. Offset 4.7 gives bound
            // 4, so a draw of 2 at position 3 gives 6 degrees, negated when a second draw is odd.
            // Each call therefore takes two numbers from m_random.
            angle = double(m_random() % bound) * i;
            if (m_random() % 2 == 1)
                angle = -angle;
        }
        break;
    }
    // Any other direction value leaves the picture unturned.
    default:
        break;
    }
    StackTurn turn;
    // int() truncates toward zero, so 6.9 becomes 6.
    turn.degrees = int(angle);
    if (animated)
        turn.duration = m_animationDuration != -1 ? m_animationDuration : (position == 0 ? 0.0 : angle / 100);
    return turn;
}

void WCGalleryView::rotateImageView(View* view, qsizetype position, bool animated, std::function<void()> callback)
{
    const StackTurn turn = stackTurnFor(position, animated);
    // rotateView adds to the current rotation, so turning the same picture for the same place
    // twice turns it twice as far.
    WCViewExtensions::rotateView(view, turn.degrees, turn.duration, std::move(callback));
}

void WCGalleryView::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    // The stack is built on the first show, once the bounds are known.
    layoutSubviews();
}

void WCGalleryView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // A resize before the first show builds nothing; afterwards it only refreshes m_center.
    if (isVisible())
        layoutSubviews();
}

void WCGalleryView::layoutSubviews()
{
    // ShrinkIn centres entering pictures on m_center, so it is refreshed on every layout, even
    // after the build.
    m_center = center();
    if (m_haveBuiltImageViews)
        return;
    // Set before building, so the stack is built only once.
    m_haveBuiltImageViews = true;
    for (const QImage& image : std::as_const(m_images)) {
        ImageView* picture = makePicture(image);
        // Hidden until insertImageViewAtIndex places them.
        picture->hide();
        m_imageViews.append(picture);
    }
    for (qsizetype i = 0; i < m_imageViews.size(); ++i)
        insertImageViewAtIndex(i, m_animate);
    // Also with no picture to place: the pictures added meanwhile may enter now.
    resumeImageQueue();
}

void WCGalleryView::insertImageViewAtIndex(qsizetype index, bool animated)
{
    // An out-of-range index or a destroyed picture does nothing.
    if (index < 0 || index >= m_imageViews.size() || !m_imageViews.at(index))
        return;
    ImageView* picture = m_imageViews.at(index);
    picture->setFrame(bounds());
    applyShadow(picture);
    picture->show();
    // Index 0 goes on top and each later one goes just under the one before it, so list order runs
    // front to back; this relies on ascending insertion, as layoutSubviews does it.
    if (index == 0)
        picture->raise();
    else if (ImageView* above = m_imageViews.at(index - 1))
        picture->stackUnder(above);
    rotateImageView(picture, index, animated);
    // Only the last insert lifts the suspension, so no queued picture enters while the first build
    // is under way.
    if (index == m_imageViews.size() - 1)
        resumeImageQueue();
}

void WCGalleryView::removeImageAtIndex(qsizetype index, bool)
{
    if (index < 0 || index >= m_imageViews.size())
        return;
    // Deletes the view and drops its image so the explorer no longer shows it, keeping both lists
    // aligned by index.
    delete m_imageViews.takeAt(index).data();
    if (index < m_images.size())
        m_images.removeAt(index);
}

// ---------------------------------------------------------------------------------------------
// Adding pictures

void WCGalleryView::addImage(const QImage& image, bool animated)
{
    {
        QMutexLocker lock(&m_waitingLock);
        m_waiting.append(Waiting{image, animated});
    }
    // Runs runImageQueue later on the gallery's thread. There is one post per image, and each run
    // takes at most one picture.
    QMetaObject::invokeMethod(this, [this] { runImageQueue(); }, Qt::QueuedConnection);
}

void WCGalleryView::runImageQueue()
{
    // While the queue is suspended (before the build, or during an entry) the run does nothing;
    // resumeImageQueue runs it again later.
    if (m_queueSuspended)
        return;
    Waiting next;
    {
        QMutexLocker lock(&m_waitingLock);
        if (m_waiting.isEmpty())
            return;
        // The lock is released before loadImage touches any widget.
        next = m_waiting.takeFirst();
    }
    loadImage(next.image, next.animated);
}

void WCGalleryView::resumeImageQueue()
{
    m_queueSuspended = false;
    runImageQueue();
}

void WCGalleryView::loadImage(const QImage& image, bool)
{
    // The queue stays suspended until this entry's animation ends and resume runs.
    suspendImageQueue();
    // Taken before the new picture is raised, so this is the picture that was on top.
    QPointer<View> previous = frontPicture();
    // The explorer shows the added picture too.
    m_images.append(image);
    QPointer<ImageView> picture = makePicture(image);
    picture->setOpacity(0);
    // Appended alongside the image so that indices in m_images and m_imageViews match for
    // removeImageAtIndex.
    m_imageViews.append(picture);
    const QPointer<WCGalleryView> self(this);
    // resume runs at the end of an animation, so it first checks that the gallery still exists.
    const auto resume = [self] {
        if (self)
            self->resumeImageQueue();
    };
    const double duration = m_animationDuration;
    // The unset -1 gives ms <= 0, so entries then happen at once.
    const qint64 ms = galleryMilliseconds(duration);
    // The turn the previous front picture takes for its place, inside the entry's animation.
    const auto turnPrevious = [this, previous, ms] {
        if (!previous)
            return;
        // The place is read after the new picture was raised. Only the degrees come from
        // stackTurnFor; the entry's ms sets the duration, so both move together.
        const StackTurn turn = stackTurnFor(placeAmongSubviews(previous), false);
        WCViewExtensions::rotateView(previous, turn.degrees, ms / 1000.0);
    };

    switch (m_animationType) {
    case CurlIn:
        picture->show();
        picture->raise();
        // The first picture of an empty gallery appears fully at once, with no turn.
        if (!previous) {
            picture->setOpacity(1);
            resume();
            return;
        }
        // The platform has no page curl: the new picture fades in over the previous one.
        WCViewExtensions::curlViewDownForDuration(picture, duration, [self, previous, resume] {
            if (!self || !previous) {
                resume();
                return;
            }
            // After the fade, the previous picture turns, animated, and the queue resumes only
            // when that turn ends.
            self->rotateImageView(previous, self->placeAmongSubviews(previous), true, resume);
        });
        return;
    case ShrinkIn: {
        const QSizeF size = boundsSize();
        // The picture starts at twice the gallery's size, centred on m_center, and shrinks to
        // bounds while fading in: a 300×200 gallery starts it at 600×400.
        picture->setFrame(QRectF(0, 0, 2 * size.width(), 2 * size.height()));
        picture->setCenter(m_center);
        picture->show();
        picture->raise();
        turnPrevious();
        const QRectF target = bounds();
        // With no positive duration, the final state is set directly.
        if (ms <= 0) {
            picture->setOpacity(1);
            picture->setFrame(target);
            resume();
            return;
        }
        picture->animate(ms, [target](View& v) {
            v.setOpacity(1);
            v.setFrame(target);
        }, [resume](bool) { resume(); });
        return;
    }
    default:
        // Covers FadeIn and any other type value.
        picture->show();
        picture->raise();
        turnPrevious();
        if (ms <= 0) {
            picture->setOpacity(1);
            resume();
            return;
        }
        picture->animate(ms, [](View& v) { v.setOpacity(1); }, [resume](bool) { resume(); });
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// The explorer

WCGalleryExploreView* WCGalleryView::touchAction()
{
    Window* key = Window::keyWindow();
    // Without a key window, the explorer goes onto this gallery's top-level window.
    QWidget* host = key ? key->canvas() : window();
    // The explorer covers the whole host and gets m_images, added pictures included.
    auto* explorer = new WCGalleryExploreView(m_images, QRectF(QPointF(0, 0), QSizeF(host->size())));
    if (key)
        key->addOverlay(explorer);
    else {
        explorer->setParent(host);
        explorer->show();
        explorer->raise();
    }
    explorer->fadeIn(kExplorerFadeMs);
    return explorer;
}
