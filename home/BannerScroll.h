#pragma once

#include "lists/ScrollView.h"

// A scroll view that lets the view behind it hear a touch that begins or ends while the content
// is not being dragged: the press or release goes to the parent first, then is handled here.
class BannerScroll : public ScrollView
{
    Q_OBJECT
public:
    explicit BannerScroll(QWidget* parent = nullptr);
    ~BannerScroll() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void passOn(QMouseEvent* event);
};
