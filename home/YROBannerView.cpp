/*
 * Shows a row of pixmaps as an endlessly looping, paged banner that advances on a timer and
 * reports taps with the index of the current image. Images come either from addresses, fetched
 * through the shared remote image loader and collected once every address has ended, or from
 * bundled names. Both paths fill m_images and then call settingUI, which rebuilds the scroll view,
 * three image views and the page control. The loop uses just three image views: the centre one
 * shows the current image and its neighbours the wrapped previous and next. After each slide or
 * swipe fill() repaints them and the offset snaps back to the centre page. m_loadGeneration stops
 * an earlier load that is still running from overwriting the images of a later one.
 */
#include "YROBannerView.h"

#include "BannerScroll.h"
#include "base/Resources.h"
#include "network/BoundedImageReader.h"
#include "network/RemoteImageLoader.h"
#include "time/Animation.h"
#include "time/Timer.h"
#include "views/ImageView.h"
#include "views/PageControl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUrl>

#include <memory>

// Keeps the frame size as the size of every image page. Nothing is loaded or built here, so the
// banner stays empty until a load method runs.
YROBannerView::YROBannerView(const QStringList& imageUrls, const QRectF& viewFrame, double duration,
                             ClickBlock clickCompliment, QWidget* parent)
    : View(parent)
    , m_imageUrls(imageUrls)
    , m_duration(duration)
    , m_timer(new Timer(this))
    , m_imageWidth(viewFrame.width())
    , m_imageHeight(viewFrame.height())
    , m_clickBlock(std::move(clickCompliment))
{
    setObjectName(QStringLiteral("YROBannerView"));
    setFrame(viewFrame);
}

YROBannerView* YROBannerView::withLocalImageNames(const QStringList& names, const QRectF& viewFrame, double duration,
                                                  ClickBlock clickCompliment, QWidget* parent)
{
    // The names are also kept as the banner's imageUrls.
    auto* banner = new YROBannerView(names, viewFrame, duration, std::move(clickCompliment), parent);
    banner->loadLocalImagesWithNames(names);
    return banner;
}

YROBannerView::~YROBannerView() = default;

void YROBannerView::loadViewWithData(const QStringList& imageUrls)
{
    // Every address ends as an image or as nothing; the banner is built once all have ended.
    struct Load
    {
        QStringList addresses;
        QList<QPixmap> images;
        QList<bool> ended;
    };
    // Each load takes a new generation number. A load that ends after a newer one (remote or
    // local) has started finds the number changed and leaves m_images alone.
    const int generation = ++m_loadGeneration;
    auto load = std::make_shared<Load>();
    for (const QString& text : imageUrls)
        load->addresses.append(QString::fromLatin1(QUrl(text).toEncoded()));
    load->images.resize(imageUrls.size());
    // There is one slot per address, in input order, so the banner keeps the order of imageUrls
    // even when fetches end out of order.
    load->ended.fill(false, imageUrls.size());
    // Deleting holder ends the fetchFinished connection and the per-request contexts made below,
    // so nothing reaches this load after it has finished.
    auto* holder = new QObject(this); // the requests' contexts
    const auto finishWhenAllEnded = [this, load, generation, holder] {
        // This runs after every event and returns until each slot is ended.
        if (load->ended.contains(false))
            return;
        holder->deleteLater();
        if (generation != m_loadGeneration)
            return;
        m_images.clear();
        // Slots whose address failed or could not be loaded stay null and are dropped, so 5
        // addresses with 2 failures give a 3-image banner.
        for (const QPixmap& image : std::as_const(load->images))
            if (!image.isNull())
                m_images.append(image);
        settingUI();
    };
    connect(&RemoteImageLoader::shared(), &RemoteImageLoader::fetchFinished, holder,
            [load, finishWhenAllEnded](const QUrl& url, bool) {
                // Marks every slot with this address as ended, so both a duplicated address and a
                // failed fetch end here; the success flag is not looked at.
                const QString address = QString::fromLatin1(url.toEncoded());
                for (qsizetype i = 0; i < load->addresses.size(); ++i)
                    if (load->addresses[i] == address)
                        load->ended[i] = true;
                finishWhenAllEnded();
            });
    for (qsizetype i = 0; i < imageUrls.size(); ++i) {
        const QUrl url(imageUrls[i]);
        // An address the loader cannot fetch ends at once and leaves its slot empty.
        if (!RemoteImageLoader::isLoadableUrl(url)) {
            load->ended[i] = true;
            continue;
        }
        // Each request is decoded to at most the pixel count of one banner page, taken from the
        // width and height given at construction.
        RemoteImageLoader::shared().load(new QObject(holder), url, [load, i](const QPixmap& image) {
            // A null pixmap is the placeholder passed below rather than a result, so the slot
            // stays open.
            if (image.isNull())
                return; // the placeholder
            load->images[i] = image;
            load->ended[i] = true;
        }, QPixmap(), BoundedImageReader::pixelsFor(QSizeF(m_imageWidth, m_imageHeight)));
    }
    // Queued, so the check runs at least once even when no address was loadable or every one ended
    // before this call returns. An empty list therefore builds an empty banner.
    QMetaObject::invokeMethod(holder, finishWhenAllEnded, Qt::QueuedConnection);
}

void YROBannerView::loadLocalImagesWithNames(const QStringList& names)
{
    // Bumping the generation drops any remote load still in flight.
    ++m_loadGeneration;
    m_images.clear();
    for (const QString& name : names) {
        const QPixmap image = Resources::image(name);
        if (!image.isNull())
            m_images.append(image);
    }
    // Queued, so the views are built only after the current call chain has returned.
    QMetaObject::invokeMethod(this, [this] { settingUI(); }, Qt::QueuedConnection);
}

void YROBannerView::settingUI()
{
    // Everything from a previous build is torn down first, so calling this again starts over at
    // image 0 with a fresh timer.
    stopTimerScrollView();
    delete m_scrollView;
    delete m_pageViewControl;
    m_scrollView = nullptr;
    m_pageViewControl = nullptr;
    m_leftImageView = m_centerImageView = m_rightImageView = nullptr;
    m_currentImageIndex = 0;
    if (m_images.isEmpty())
        return; // nothing to show, nothing to turn
    const double w = m_imageWidth;
    const double h = m_imageHeight;

    m_scrollView = new BannerScroll(this);
    m_scrollView->setFrame(bounds());
    m_scrollView->setBounces(false);
    // The content is three pages wide. An offset of one page keeps the centre image view on show,
    // with a neighbour ready on each side.
    m_scrollView->setContentSize(QSizeF(3 * w, h));
    m_scrollView->setContentOffset(QPointF(w, 0));
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setPagingEnabled(true);
    // A drag pauses the automatic slide, and the end of the drag restarts it with a full interval.
    // Once the drag has settled, updateDefaultImage takes the page it stopped on.
    connect(m_scrollView, &ScrollView::willBeginDragging, this, [this] { stopTimerScrollView(); });
    connect(m_scrollView, &ScrollView::didEndDragging, this, [this] { startTimerScrollView(); });
    connect(m_scrollView, &ScrollView::didEndDecelerating, this, [this] { updateDefaultImage(); });

    const auto makeImageView = [&](double x) {
        auto* view = new ImageView(QRectF(x, 0, w, h), m_scrollView->contentView());
        view->setContentMode(ImageView::ContentMode::ScaleToFill);
        return view;
    };
    m_leftImageView = makeImageView(0);
    m_centerImageView = makeImageView(w);
    m_rightImageView = makeImageView(2 * w);
    fill();

    m_pageViewControl = new PageControl(this);
    const QSizeF size = PageControl::sizeForNumberOfPages(int(m_images.size()));
    // Centred horizontally and flush with the bottom edge of the banner.
    m_pageViewControl->setFrame(QRectF(w / 2 - size.width() / 2, h - size.height(), size.width(), size.height()));
    m_pageViewControl->setNumberOfPages(int(m_images.size()));
    m_pageViewControl->setCurrentPage(0);
    m_pageViewControl->show();
    m_scrollView->show();

    startTimerScrollView();
}

void YROBannerView::startTimerScrollView()
{
    // Does nothing while the timer is already running or when there are no images, so repeated
    // calls never stack timers.
    if (m_timer->isActive() || m_images.isEmpty())
        return;
    // m_duration is in seconds: 2.5 gives a 2500 ms interval.
    m_timer->start(qint64(m_duration * 1000), true, [this] { showNextImage(); });
}

void YROBannerView::stopTimerScrollView()
{
    m_timer->stop();
}

void YROBannerView::setTimer()
{
    // Only a running timer is restarted. Stopping it first lets startTimerScrollView pass its
    // isActive check.
    if (!m_timer->isActive())
        return;
    m_timer->stop();
    startTimerScrollView();
}

bool YROBannerView::isTimerRunning() const
{
    return m_timer->isActive();
}

qint64 YROBannerView::wrap(qint64 index) const
{
    const qint64 n = m_images.size();
    // Wraps any index, negative ones included, into range. With 3 images, -1 gives 2 and 3 gives
    // 0; with no images the result is 0.
    return n > 0 ? ((index % n) + n) % n : 0;
}

void YROBannerView::fill()
{
    // Before settingUI has built the views, or with no images, there is nothing to fill.
    if (m_images.isEmpty() || !m_centerImageView)
        return;
    m_leftImageView->setImage(m_images[wrap(m_currentImageIndex - 1)]);
    m_centerImageView->setImage(m_images[wrap(m_currentImageIndex)]);
    m_rightImageView->setImage(m_images[wrap(m_currentImageIndex + 1)]);
}

void YROBannerView::showNextImage()
{
    // A banner with no images has no scroll view to move.
    if (!m_scrollView)
        return;
    const double x = m_scrollView->contentOffset().x();
    const double w = m_imageWidth;
    // The index moves first: a tap during the slide reports the image sliding in.
    m_currentImageIndex = wrap(m_currentImageIndex + 1);
    // The scroll view in use is captured. If settingUI replaces it during the slide, the finish
    // step sees the mismatch and does nothing.
    BannerScroll* scroll = m_scrollView;
    Animation::run(
        scroll, slideMs, [scroll, x, w](double t) { scroll->setContentOffset(QPointF(x + w * t, 0)); },
        [this, scroll](bool) {
            if (scroll != m_scrollView)
                return;
            // Repaints the three views around the new index and jumps back to the centre page.
            // That page now shows the image the slide ended on, so the jump is invisible.
            fill();
            m_scrollView->setContentOffset(QPointF(m_imageWidth, 0));
            m_pageViewControl->setCurrentPage(int(m_currentImageIndex));
        });
}

void YROBannerView::updateDefaultImage()
{
    if (!m_scrollView)
        return;
    const double x = m_scrollView->contentOffset().x();
    // An offset past the centre page means the user swiped to the next image, and one before it
    // means the previous image. An offset still at the centre changes nothing.
    if (x > m_imageWidth)
        m_currentImageIndex = wrap(m_currentImageIndex + 1);
    else if (x < m_imageWidth)
        m_currentImageIndex = wrap(m_currentImageIndex - 1);
    // Refilled and put back in one step, so the neighbour never shows sliding back.
    fill();
    m_scrollView->setContentOffset(QPointF(m_imageWidth, 0));
    m_pageViewControl->setCurrentPage(int(m_currentImageIndex));
}

void YROBannerView::handlTapEvent()
{
    // Without a callback, taps are ignored.
    if (m_clickBlock)
        m_clickBlock(m_currentImageIndex);
}

void YROBannerView::mousePressEvent(QMouseEvent* event)
{
    // Only a left-button press can start a tap. The point is kept to measure how far the pointer
    // moved.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPoint = event->position();
    event->accept();
}

void YROBannerView::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap is a left press and release within the platform drag distance. A larger move counts as
    // a drag, not a click.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton
                        && (event->position() - m_pressPoint).manhattanLength() <= QApplication::startDragDistance();
    m_pressed = false;
    event->accept();
    if (tapped)
        handlTapEvent();
}
