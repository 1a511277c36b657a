#pragma once

#include "views/View.h"

#include <QList>
#include <QPixmap>

class Timer;

// A view that shows an image, or plays a sequence of images as a frame animation. Like every
// View it can be scaled, rotated, faded and moved about its anchor point, and animated so.
// Touches pass through an image view unless user interaction is turned on.
class ImageView : public View
{
    Q_OBJECT
public:
    enum class ContentMode {
        ScaleToFill,     // stretched to the bounds
        ScaleAspectFit,  // whole image inside the bounds, centred
        ScaleAspectFill, // bounds covered, centred, the rest cut off
        Center,          // natural size, centred
    };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QRectF& frame, QWidget* parent = nullptr);
    // A view at frame showing the resource image of that name (see Resources::image).
    static ImageView* named(const QRectF& frame, const QString& imageName, QWidget* parent);
    ~ImageView() override;

    void setImage(const QPixmap& image);
    QPixmap image() const { return m_image; }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return m_contentMode; }

    // Frame animation: the images are shown in turn, the whole sequence taking durationMs (by
    // default 1/30 s per image), repeated repeatCount times (0: without end). While it runs the
    // current frame is shown in place of image(); stopping it shows image() again.
    void setAnimationImages(const QList<QPixmap>& images);
    QList<QPixmap> animationImages() const { return m_animationImages; }
    void setAnimationDuration(qint64 durationMs);
    qint64 animationDuration() const;
    void setAnimationRepeatCount(int count);
    int animationRepeatCount() const { return m_repeatCount; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The frame being shown while animating, else -1.
    int currentAnimationFrame() const { return m_animating ? m_frame : -1; }

    // The rectangle, in bounds coordinates, where a picture of the given size is drawn.
    static QRectF contentRect(ContentMode mode, const QSizeF& imageSize, const QRectF& bounds);

protected:
    void drawContent(QPainter& painter, const QRectF& bounds) override;
    bool hasContent() const override { return !shownPicture().isNull(); }

private:
    const QPixmap& shownPicture() const;
    void showFrame(qint64 step);

    QPixmap m_image;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    QList<QPixmap> m_animationImages;
    qint64 m_animationDuration = 0; // 0: 1/30 s per image
    int m_repeatCount = 0;
    bool m_animating = false;
    int m_frame = 0;
    qint64 m_animationStart = 0;
    Timer* m_timer;
};
