#pragma once

#include "lists/RefreshView.h"

// The pull-to-refresh footer: below the content of a scroll view, shown only while the content
// is taller than the view. Dragging the content up past its end and letting go starts loading
// ("加载更多", "加载中...").
//
// The last-page flag: setting it ends any loading, shows "无更多的数据" for 2 seconds, then
// hides the footer; while it is set the footer never loads. Clearing it restores the footer.
class RefreshFooterView : public RefreshView
{
    Q_OBJECT
public:
    RefreshFooterView(RefreshViewDelegate* delegate, ScrollView* scrollView);
    ~RefreshFooterView() override;

    void setNoMoreData(bool noMoreData);
    bool isNoMoreData() const { return m_noMoreData; }

    void setNoMoreDataTitle(const QString& title);
    QString noMoreDataTitle() const { return m_noMoreDataTitle; }

    static constexpr double height = 44;
    // How far past the end the content must be dragged.
    static constexpr double threshold = 20;
    static constexpr qint64 noMoreDataShownMs = 2000;

protected:
    bool canRefresh() const override;
    void place() override;
    void draggedTo(double overshoot) override;
    void dragEnded(double overshoot) override;
    double overshoot() const override;
    void setRoom(double room) override;

private:
    bool contentIsTallerThanView() const;

    bool m_noMoreData = false;
    bool m_noMoreDataShowing = false;
    int m_noMoreDataGeneration = 0;
    QString m_noMoreDataTitle;
    double m_room = 0;
};
