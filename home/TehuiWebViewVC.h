#pragma once

#include "PortalWebPageVC.h"

#include "PendulumView.h"

#include <QPointer>


// The operator's special-offer portal, standing (portrait only, although the screens that open
// it lie landscape). A pendulum loader shows over the first page until it has loaded or failed,
// or until it is tapped.
class TehuiWebViewVC : public PortalWebPageVC
{
    Q_OBJECT
public:
    explicit TehuiWebViewVC(QWidget* parent = nullptr);
    ~TehuiWebViewVC() override;

    unsigned supportedInterfaceOrientations() const override;

    // The loader, while it shows.
    PendulumView* pendulumView() const { return pendulum; }
    // Tap on the loader: it goes.
    void webTapView();

protected:
    void viewDidLoad() override;
    bool isPortrait() const override { return true; }
    void loadEnded(bool finished) override;

private:
    void removePendulum();

    QPointer<PendulumView> pendulum;
};
