#pragma once

#include "views/View.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>

class ImageView;
class TapGestureRecognizer;
class WCGalleryDelegate;
class WCGalleryExploreView;

// A stack of framed pictures, each one lower in the stack turned a few degrees further; pictures
// can be added later, one at a time, each entering with an animation. A tap on the stack opens
// the pictures in a full-window explorer.
//
// addImage may be called from any thread: the pictures wait in the gallery's queue and enter on
// the main thread one after another, each once the one before has fully entered. The queue waits
// until the stack has been built.
class WCGalleryView : public View
{
    Q_OBJECT
public:
    // How an added picture enters.
    enum AnimationType { FadeIn = 1, ShrinkIn = 2, CurlIn = 3 };
    // The sign of the stack angles.
    enum StackRadiusDirection { Clockwise = 1, Anticlockwise = 2, Random = 3 };

    // A picture's turn for its place in the stack: whole degrees, and seconds (0 or less: at once).
    struct StackTurn
    {
        int degrees = 0;
        double duration = 0;
    };

    WCGalleryView(const QList<QImage>& images, const QRectF& frame, QWidget* parent = nullptr);
    ~WCGalleryView() override;

    void setDelegate(std::shared_ptr<WCGalleryDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<WCGalleryDelegate> delegate() const { return m_delegate; }

    // FadeIn, ShrinkIn or CurlIn; any other value enters as FadeIn.
    void setAnimationType(int type) { m_animationType = type; }
    int animationType() const { return m_animationType; }
    void setStackRadiusDirection(int direction) { m_stackRadiusDirection = direction; }
    int stackRadiusDirection() const { return m_stackRadiusDirection; }
    // Degrees per place in the stack; with Random its whole part bounds the random step.
    void setStackRadiusOffset(double degrees) { m_stackRadiusOffset = degrees; }
    double stackRadiusOffset() const { return m_stackRadiusOffset; }
    // Seconds of an entry and of an animated turn; -1 when not set.
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    double animationDuration() const { return m_animationDuration; }
    // Whether the turns of the first build are animated.
    void setAnimate(bool animate) { m_animate = animate; }
    bool animate() const { return m_animate; }
    // Drawn into every picture (an invalid colour: none).
    void setBorderColor(const QColor& color) { m_borderColor = color; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    double borderWidth() const { return m_borderWidth; }
    // The shadow of every picture (an invalid colour or no opacity: none).
    void setShadowColor(const QColor& color) { m_shadowColor = color; }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowOffset(const QSizeF& offset) { m_shadowOffset = offset; }
    QSizeF shadowOffset() const { return m_shadowOffset; }
    void setShadowRadius(double radius) { m_shadowRadius = radius; }
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowOpacity(double opacity) { m_shadowOpacity = opacity; }
    double shadowOpacity() const { return m_shadowOpacity; }

    // The stack's pictures; index 0 is the front picture of the first build.
    QList<ImageView*> imageViews() const;
    // The pictures given and added, as the explorer shows them.
    QList<QImage> images() const { return m_images; }

    // Queues the picture to enter the stack on top (from any thread).
    void addImage(const QImage& image, bool animated);
    // Takes the picture at that place out of the stack; an index out of range does nothing.
    void removeImageAtIndex(qsizetype index, bool animated);
    // Opens the explorer over the key window.
    WCGalleryExploreView* touchAction();

    // The picture with its border and a transparent pixel around it.
    QImage generateImageForGalleryWithImage(const QImage& image) const;
    static QImage framedPicture(const QImage& image, const QColor& borderColor, double borderWidth);
    // The turn for a place in the stack, by the settings above.
    StackTurn stackTurnFor(qsizetype position, bool animated) const;
    // Turns a picture further by its turn for that place.
    void rotateImageView(View* view, qsizetype position, bool animated, std::function<void()> callback = {});
    void insertImageViewAtIndex(qsizetype index, bool animated);
    void loadImage(const QImage& image, bool animated);

    // Random numbers for the stack angles (tests give their own).
    void setRandomSource(std::function<quint32()> random) { m_random = std::move(random); }
    bool haveBuiltImageViews() const { return m_haveBuiltImageViews; }
    bool isImageQueueSuspended() const { return m_queueSuspended; }
    qsizetype waitingImageCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Waiting
    {
        QImage image;
        bool animated = false;
    };

    void layoutSubviews();
    ImageView* makePicture(const QImage& image);
    void applyShadow(View* picture) const;
    View* frontPicture() const;
    qsizetype placeAmongSubviews(View* view) const;
    void runImageQueue();
    void suspendImageQueue() { m_queueSuspended = true; }
    void resumeImageQueue();

    std::shared_ptr<WCGalleryDelegate> m_delegate;
    int m_animationType = FadeIn;
    int m_stackRadiusDirection = Random;
    double m_stackRadiusOffset = 4;
    double m_animationDuration = -1;
    bool m_animate = true;
    QColor m_borderColor;
    double m_borderWidth = 0;
    QColor m_shadowColor;
    QSizeF m_shadowOffset;
    double m_shadowRadius = 0;
    double m_shadowOpacity = 0;
    QList<QImage> m_images;
    QList<QPointer<ImageView>> m_imageViews;
    bool m_haveBuiltImageViews = false;
    QPointF m_center;
    std::function<quint32()> m_random;
    TapGestureRecognizer* m_tap = nullptr;

    // The image queue: pictures waiting to enter, taken one at a time on the main thread.
    mutable QMutex m_waitingLock;
    QList<Waiting> m_waiting;
    bool m_queueSuspended = true;
};
