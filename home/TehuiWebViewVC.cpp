/*
 * Shows a pendulum loader over the portal page once the view loads, and removes it when the page's
 * load ends, whether or not it finished, or when the loader is tapped.
 */
#include "TehuiWebViewVC.h"

#include "PendulumView.h"
#include "views/TapGestureRecognizer.h"

TehuiWebViewVC::TehuiWebViewVC(QWidget* parent)
    : PortalWebPageVC(parent)
{
    setObjectName("TehuiWebViewVC");
}

TehuiWebViewVC::~TehuiWebViewVC() = default;

unsigned TehuiWebViewVC::supportedInterfaceOrientations() const
{
    return Orientation::Portrait;
}

void TehuiWebViewVC::viewDidLoad()
{
    PortalWebPageVC::viewDidLoad();
    // Standing: the short side of the screen is the width.
    pendulum = new PendulumView(QRectF(0, 20, newSCREENH, newSCREENW - 64),
                                PendulumView::defaultBallColor(), "web", this);
    pendulum->setObjectName("pendulum");
    // The tap removes the loader through webTapView.
    new TapGestureRecognizer(pendulum, [this] { webTapView(); });
    pendulum->show();
}

void TehuiWebViewVC::webTapView()
{
    removePendulum();
}

void TehuiWebViewVC::loadEnded(bool)
{
    removePendulum();
}

void TehuiWebViewVC::removePendulum()
{
    // The QPointer is null once the loader is gone. Clearing it after removal makes a second call
    // from a tap or a load end do nothing.
    if (pendulum)
        pendulum->removeFromSuperview();
    pendulum = nullptr;
}
