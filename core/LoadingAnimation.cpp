#include "LoadingAnimation.h"

#include "base/Resources.h"
#include "views/ImageView.h"
#include "window/ModalPopup.h"

LoadingAnimation::LoadingAnimation(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
}

LoadingAnimation::~LoadingAnimation() = default;

void LoadingAnimation::beginLoading()
{
    // The pop-up centres the 30-point container; the 40-point animation starts at the container's
    // top left and reaches past its right and bottom edges. The holder leaves room for that.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("loadingHolder"));
    holder->resize(50, 50);

    auto* container = new View(QRectF(10, 10, 30, 30), holder);
    container->setObjectName(QStringLiteral("loadingContainer"));
    container->setCornerRadius(12);

    auto* imageView = new ImageView(QRectF(10, 10, 40, 40), holder);
    imageView->setObjectName(QStringLiteral("loadingImage"));
    imageView->setUserInteractionEnabled(true);
    QList<QPixmap> frames;
    for (int i = 2; i <= 8; ++i) {
        const QPixmap image = Resources::image(QStringLiteral("load_%1.png").arg(i));
        if (!image.isNull())
            frames.append(image);
    }
    imageView->setAnimationImages(frames);
    imageView->setAnimationDuration(cycleMs);
    imageView->setAnimationRepeatCount(0);
    imageView->startAnimating();

    ModalPopup* popup = ModalPopup::shared();
    popup->present(holder, true);
    popup->setShowsCloseButton(false);
    popup->setDismissesOnTapOutside(false);
}

void LoadingAnimation::endLoading()
{
    ModalPopup::shared()->dismiss(true);
}
