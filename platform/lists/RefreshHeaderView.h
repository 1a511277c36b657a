#pragma once

#include "lists/RefreshView.h"

// The pull-to-refresh header: above the content of a scroll view. Pulling the content down
// further than the strip's height and letting go starts loading ("下拉刷新", "松开刷新",
// "加载中..."); beginRefreshing() starts it by code and brings the strip into view when the
// content is at its top.
class RefreshHeaderView : public RefreshView
{
    Q_OBJECT
public:
    RefreshHeaderView(RefreshViewDelegate* delegate, ScrollView* scrollView);
    ~RefreshHeaderView() override;

    static constexpr double height = 54;

protected:
    void place() override;
    void draggedTo(double overshoot) override;
    void dragEnded(double overshoot) override;
    double overshoot() const override;
    void setRoom(double room) override;

private:
    double m_room = 0;
};
