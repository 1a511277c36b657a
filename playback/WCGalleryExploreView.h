#pragma once

#include "views/View.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>

#include <memory>

class ScrollView;
class Timer;
class WCGalleryExploreDataSource;

// The gallery's pictures over the whole window, one page each, side by side (or one above the
// other), on a dark veil. A pinch that leaves it at half its size or less closes it; a smaller
// pinch springs back. Where no fingers pinch, Ctrl and the wheel pinch, and Escape closes it.
class WCGalleryExploreView : public View
{
    Q_OBJECT
public:
    enum PagingType { Horizontal = 1, Vertical = 2 };
    enum class PinchState { Began, Changed, Ended, Cancelled };

    WCGalleryExploreView(const QList<QImage>& images, const QRectF& frame, QWidget* parent = nullptr);
    ~WCGalleryExploreView() override;

    // Held weakly; the explorer asks it nothing yet.
    void setDatesource(const std::shared_ptr<WCGalleryExploreDataSource>& datesource) { m_datesource = datesource; }
    std::shared_ptr<WCGalleryExploreDataSource> datesource() const { return m_datesource.lock(); }

    void setPagingType(int type) { m_pagingType = type; }
    int pagingType() const { return m_pagingType; }
    // 1: the explorer takes the screen's bounds at every layout.
    void setDisplayType(int type) { m_displayType = type; }
    int displayType() const { return m_displayType; }
    QList<QImage> images() const { return m_images; }
    void setShowPagingButtons(bool show) { m_showPagingButtons = show; }
    bool showPagingButtons() const { return m_showPagingButtons; }
    void setShowScrollIndictators(bool show) { m_showScrollIndictators = show; }
    bool showScrollIndictators() const { return m_showScrollIndictators; }
    void setCanPinchToClose(bool can) { m_canPinchToClose = can; }
    bool canPinchToClose() const { return m_canPinchToClose; }
    void setImageInset(double inset) { m_imageInset = inset; }
    double imageInset() const { return m_imageInset; }
    void setImageBorderSize(double size) { m_imageBorderSize = size; }
    double imageBorderSize() const { return m_imageBorderSize; }
    void setImageBorderColor(const QColor& color) { m_imageBorderColor = color; }
    QColor imageBorderColor() const { return m_imageBorderColor; }
    void setImageShadowColor(const QColor& color) { m_imageShadowColor = color; }
    QColor imageShadowColor() const { return m_imageShadowColor; }
    void setImageShadowOffset(const QSizeF& offset) { m_imageShadowOffset = offset; }
    QSizeF imageShadowOffset() const { return m_imageShadowOffset; }
    void setImageShadowRadius(double radius) { m_imageShadowRadius = radius; }
    double imageShadowRadius() const { return m_imageShadowRadius; }
    void setImageShadowOpacity(double opacity) { m_imageShadowOpacity = opacity; }
    double imageShadowOpacity() const { return m_imageShadowOpacity; }

    ScrollView* scrollView() const { return m_scrollView; }
    // The pages' pictures.
    QList<View*> pictures() const { return m_pictures; }

    void layoutSubviews();
    QImage generateImageForGalleryWithImage(const QImage& image) const;
    // A pinch: scale is the pinch's whole scale since it began (1 at its start).
    void pinchGestureAction(PinchState state, double scale);
    // A pinch closes the explorer (armed by the layout when canPinchToClose).
    bool isPinchArmed() const { return m_pinchArmed; }
    // At or below this size (both ways) a pinch closes the explorer.
    QSizeF minimalSize() const { return m_minimalSize; }
    // Fades the explorer in from clear.
    void fadeIn(qint64 durationMs);

    static constexpr qint64 closeMs = 200;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawContent(QPainter& painter, const QRectF& bounds) override;

private:
    void addImagesToScrollView();
    void applyShadow(View* picture) const;
    void beginPinchPicture();
    void endPinchPicture();
    void close();

    std::weak_ptr<WCGalleryExploreDataSource> m_datesource;
    int m_pagingType = Horizontal;
    int m_displayType = 1;
    QList<QImage> m_images;
    bool m_showPagingButtons = true;
    bool m_showScrollIndictators = false;
    bool m_canPinchToClose = true;
    double m_imageInset = 10;
    double m_imageBorderSize = 0;
    QColor m_imageBorderColor;
    QColor m_imageShadowColor;
    QSizeF m_imageShadowOffset;
    double m_imageShadowRadius = 0;
    double m_imageShadowOpacity = 0;

    ScrollView* m_scrollView = nullptr;
    QList<View*> m_pictures;
    bool m_pagesBuilt = false;
    bool m_pinchArmed = false;
    double m_previousScaling = 1;
    double m_savedScale = 1;
    QSizeF m_initialSize;
    QSizeF m_minimalSize;
    bool m_initialSaved = false;
    // While a pinch runs the explorer shows a picture of its pages, scaled with it.
    QPixmap m_pinchPicture;
    bool m_closing = false;
    // Ctrl and the wheel: the pinch's scale so far, and the pause that ends it.
    double m_wheelScale = 1;
    std::unique_ptr<Timer> m_wheelPinchEnd;
};
