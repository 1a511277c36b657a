#pragma once

#include "HomeButtons.h"
#include "MovieListModel.h"
#include "MovieTypeTwoFlowLayoutDelegate.h"
#include "TVListModel.h"
#include "TuijianListModel.h"
#include "YRORootVC.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/RefreshViewDelegate.h"
#include "window/AlertView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class Button;
class CollectionView;
class HomeListFeed;
class ImageView;
class OutageRetry;
class ScrollView;
class View;
class YROBannerView;
template <class Record>
class HomeList;

// The phone home screen: a 48-point top bar with the logo, seven tabs, the search box and the
// user button; below it a paged area with one page per tab: the live entrance (电视), the
// series, movie, variety, VR and recommendation poster lists (追剧, 大片, 综艺, VR, 推荐) and the
// special-offer tiles (特惠). The lists start from their cached first pages, load their first
// page 2 seconds after the pages are built and on every pull of their header, and their next
// pages on a pull of their footer. A logged-in user lands here.
class YROiPhoneRootVC : public YRORootVC,
                        public CollectionViewDataSource,
                        public MovieTypeTwoFlowLayoutDelegate,
                        public RefreshViewDelegate,
                        public AlertViewDelegate
{
    Q_OBJECT
public:
    explicit YROiPhoneRootVC(QWidget* parent = nullptr);
    ~YROiPhoneRootVC() override;

    // --- geometry ---
    double VIEW_HEIGHT() const { return m_viewHeight; }
    // 72, 110, 120 or 130 by width (the pages' left columns use leftColumnWidth()).
    double leftViewWidth() const;
    // The width of the recommend and movie pages' left columns.
    double leftColumnWidth() const;

    // --- the shell ---
    View* topNaviV() const { return m_topNaviV; }
    ScrollView* navScrollV() const { return m_navScrollV; }
    ScrollView* homeScrollView() const { return m_homeScrollView; }
    QStringList scrollDataSource() const { return m_scrollDataSource; }
    // The tab button tapped last; null until the first tap.
    Button* topNavButton() const;
    // Tab button 1 to 7.
    Button* tabButton(int tag) const;
    // Page 1 to 7.
    View* page(int tag) const;

    void createScrollBtns();
    void addViewPage(ScrollView* scrollView, unsigned count);
    void creatScrollSubViewsInViews(View* page);
    void gotoSearch();
    void gotoUserIfo();
    void changeTopNavView(float x);
    void scrolBtnActionbtn(Button* button);
    void scrollViewDidScroll(ScrollView* scrollView);

    // --- the live entrance ---
    void initLiveUI(View* page);
    void todayNoticeRequest();
    void livePhoneAction(Button* tile);
    const QList<ImageView*>& liveBgArr() const { return m_liveBgArr; }
    // The texts at the top level of the last reply of "/initIndex" that had entries (all the
    // screen reads of it); empty until one came. A request that got no reply is made again by
    // itself (OutageRetry) until one comes.
    QJsonObject liveLastdDic() const { return m_liveLastdDic; }

    // --- the tab pages ---
    void initZhuijuUI(View* page);
    void initMovieUI(View* page);
    void initZongyiUI(View* page);
    void initNewVRVideoUI(View* page);
    void initTuijianUI(View* page);
    void initTeHuiUI(View* page);
    void commendLeftAction(Button* button);
    void movieLeftAction(Button* button);
    void teHuiAction(Button* button);
    Button* commendButton() const;
    Button* movieButton() const;
    YROBannerView* bannerView() const { return m_bannerView; }

    CollectionView* tuijianCollectionView() const { return m_tuijianCollectionView; }
    CollectionView* zhuijuCollectionView() const { return m_zhuijuCollectionView; }
    CollectionView* yuanxianCollectionView() const { return m_yuanxianCollectionView; }
    CollectionView* zongyiCollectionView() const { return m_zongyiCollectionView; }
    CollectionView* vrCollectionView() const { return m_vrCollectionView; }
    ImageView* tuijianHaveNotDataImg() const { return m_tuijianHaveNotDataImg; }
    ImageView* zhuijuHaveNotDataImg() const { return m_zhuijuHaveNotDataImg; }
    ImageView* yuanxianHaveNotDataImg() const { return m_yuanxianHaveNotDataImg; }
    ImageView* zongyiHaveNotDataImg() const { return m_zongyiHaveNotDataImg; }
    ImageView* vrVideoHaveNotDataImg() const { return m_vrVideoHaveNotDataImg; }

    // The VR prompt's answer: 0 opens the VR player with the stream of the tapped poster.
    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;
    // Opens the VR player for an http or https stream address (anything else opens nothing).
    void openVRPlayer(const QString& address);

    // --- the lists ---
    void initDataSource();
    const QList<TuijianListModel>& recommendDataArr() const;
    const QList<TVListModel>& tvDataArr() const;
    const QList<MovieListModel>& movieDataArr() const;
    const QList<TVListModel>& zongyiDataArr() const;
    const QList<MovieListModel>& vrDataArr() const;
    // "everyoneWatching", "meWatching" or "likeWatch".
    QString recommendType() const { return m_recommendType; }
    void setRecommendType(const QString& type) { m_recommendType = type; }
    // "movie1" to "movie5".
    QString movieType() const { return m_movieType; }
    void setMovieType(const QString& type) { m_movieType = type; }
    HomeListFeed* seriesFeed() const;
    HomeListFeed* movieFeed() const;
    HomeListFeed* varietyFeed() const;
    HomeListFeed* vrFeed() const;
    HomeListFeed* recommendFeed() const;
    qint64 tvPageIndex() const;
    qint64 moviePageIndex() const;
    qint64 zongyiPageIndex() const;
    qint64 vrPageIndex() const;
    qint64 tvDataArrCount() const;
    qint64 movieDataArrCount() const;
    qint64 zongyiDataArrCount() const;
    qint64 vrDataArrCount() const;
    bool zhuijuIsLoading() const;
    bool movieIsLoading() const;
    bool zongyiIsLoading() const;
    bool vrIsLoading() const;

    void loadTVNewShops();
    void loadTVMoreShops();
    void loadNewMovieShops();
    void loadMoreMovieShops();
    void loadZongyiNewShops();
    void loadZongyiMoreShops();
    void loadVRNewShops();
    void loadVRMoreShops();
    void loadTuijianNewShops();

    // The movie genre's column id ("movie1" to "movie4" their own, anything else the fifth).
    static QString movieColumnId(const QString& movieType);

    // --- collection views ---
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    std::optional<double> minimumInteritemSpacingForCollectionView(CollectionView* collectionView) override;
    std::optional<double> minimumLineSpacingForCollectionView(CollectionView* collectionView) override;
    std::optional<QMarginsF> insetsForCollectionView(CollectionView* collectionView) override;

    // A header or footer of a list entered its loading state.
    void refreshViewBeginRefreshing(RefreshView* refreshView) override;

    // The alert tag of the VR prompt for the poster at index.
    static constexpr int vrPromptTagBase = 7000;

protected:
    void viewDidLoad() override;
    ToastForm toastForm() const override { return ToastForm::B; }

private:
    struct Lists;

    CollectionView* makeGrid(View* page, const QRectF& frame, class PosterBlockLayout* layout,
                             const QString& reuseIdentifier, HomeListFeed* feed, ImageView** noDataImage);
    View* makeLeftColumn(View* page, bool scrolls, int firstTag, const QList<HomeButtons::Row>& rows, double imageInset,
                         void (YROiPhoneRootVC::*action)(Button*));
    HomeListFeed* feedOf(CollectionView* collectionView) const;
    QString userValue(const char* key) const;

    double m_viewHeight = 0;
    View* m_topNaviV = nullptr;
    ScrollView* m_navScrollV = nullptr;
    ScrollView* m_homeScrollView = nullptr;
    QStringList m_scrollDataSource;
    QList<Button*> m_tabButtons;
    QList<View*> m_pages;
    QPointer<Button> m_topNavButton;
    QPointer<Button> m_commendButton;
    QPointer<Button> m_movieButton;
    YROBannerView* m_bannerView = nullptr;

    QList<ImageView*> m_liveBgArr;
    QJsonObject m_liveLastdDic;

    CollectionView* m_tuijianCollectionView = nullptr;
    CollectionView* m_zhuijuCollectionView = nullptr;
    CollectionView* m_yuanxianCollectionView = nullptr;
    CollectionView* m_zongyiCollectionView = nullptr;
    CollectionView* m_vrCollectionView = nullptr;
    ImageView* m_tuijianHaveNotDataImg = nullptr;
    ImageView* m_zhuijuHaveNotDataImg = nullptr;
    ImageView* m_yuanxianHaveNotDataImg = nullptr;
    ImageView* m_zongyiHaveNotDataImg = nullptr;
    ImageView* m_vrVideoHaveNotDataImg = nullptr;

    QString m_recommendType;
    QString m_movieType;
    std::unique_ptr<Lists> m_lists;
    // Today's notices asked again after a failure.
    std::unique_ptr<OutageRetry> m_noticeRetry;
};
