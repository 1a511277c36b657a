#pragma once

#include "views/View.h"

#include <QList>
#include <QPixmap>
#include <QStringList>

#include <functional>

class BannerScroll;
class ImageView;
class PageControl;
class Timer;

// A banner of images shown one page at a time in an endless horizontal loop: it slides on by a
// page every interval, lets the user swipe either way without reaching an end, shows a page
// indicator at its bottom centre, and tells its owner the index of the image on show when it is
// tapped. The images come from addresses (through the remote image loader and its disk cache;
// an address whose image cannot be had is left out) or from bundled image names. Nothing is built
// and no timer runs until images have come; without any image the banner stays empty.
class YROBannerView : public View
{
    Q_OBJECT
public:
    using ClickBlock = std::function<void(qint64 index)>;

    // Keeps the addresses; the owner then calls loadViewWithData() with them.
    YROBannerView(const QStringList& imageUrls, const QRectF& viewFrame, double duration,
                  ClickBlock clickCompliment, QWidget* parent = nullptr);
    // A banner of bundled images, loaded at once.
    static YROBannerView* withLocalImageNames(const QStringList& names, const QRectF& viewFrame, double duration,
                                              ClickBlock clickCompliment, QWidget* parent = nullptr);
    ~YROBannerView() override;

    // Fetches the images of the addresses, then builds and starts the banner.
    void loadViewWithData(const QStringList& imageUrls);
    void loadLocalImagesWithNames(const QStringList& names);

    // Builds the views and starts the timer (again from the start when called again).
    void settingUI();
    void startTimerScrollView();
    void stopTimerScrollView();
    // Restarts a running timer with a full interval; does nothing otherwise.
    void setTimer();
    bool isTimerRunning() const;
    // One automatic step: the next image slides in.
    void showNextImage();
    // After a swipe: the image now in the middle becomes the current one.
    void updateDefaultImage();
    void handlTapEvent();

    QStringList imageUrls() const { return m_imageUrls; }
    const QList<QPixmap>& images() const { return m_images; }
    qint64 currentImageIndex() const { return m_currentImageIndex; }
    double duration() const { return m_duration; }
    BannerScroll* scrollView() const { return m_scrollView; }
    ImageView* leftImageView() const { return m_leftImageView; }
    ImageView* centerImageView() const { return m_centerImageView; }
    ImageView* rightImageView() const { return m_rightImageView; }
    PageControl* pageControl() const { return m_pageViewControl; }

    static constexpr qint64 slideMs = 500;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fill();
    qint64 wrap(qint64 index) const;

    BannerScroll* m_scrollView = nullptr;
    PageControl* m_pageViewControl = nullptr;
    ImageView* m_leftImageView = nullptr;
    ImageView* m_rightImageView = nullptr;
    ImageView* m_centerImageView = nullptr;
    QList<QPixmap> m_images;
    QStringList m_imageUrls;
    double m_duration = 0;
    Timer* m_timer = nullptr;
    qint64 m_currentImageIndex = 0;
    double m_imageWidth = 0;
    double m_imageHeight = 0;
    ClickBlock m_clickBlock;
    QPointF m_pressPoint;
    bool m_pressed = false;
    int m_loadGeneration = 0;
};
