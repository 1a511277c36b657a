#pragma once

#include "HomeButtons.h"
#include "HotListModel.h"
#include "MovieListModel.h"
#include "MovieTypeTwoFlowLayoutDelegate.h"
#include "TVListModel.h"
#include "TuijianListModel.h"
#include "YRORootVC.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/RefreshViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class Button;
class CollectionView;
class HomeListFeed;
class HotClipsTab;
class ImageView;
class ScrollView;
class View;
class YROBannerView;

// The tablet home screen: a 48-point top bar with six tabs (直播, 热门, 推荐, 院线, 追剧, 特惠), a
// glow under the selected one, the search pill and the user button; below it a paged area with
// the live entrance (seven tiles), the hot clips in six categories (HotClipsTab), the
// recommendations, the cinema by genre, the series and the special offers. It shares the phone
// home screen's list loading, routing and special-offer tiles. Nothing in the program installs
// it; a tablet build would make it its root screen.
class YROiPadRootVC : public YRORootVC,
                      public CollectionViewDataSource,
                      public MovieTypeTwoFlowLayoutDelegate,
                      public RefreshViewDelegate
{
    Q_OBJECT
public:
    explicit YROiPadRootVC(QWidget* parent = nullptr);
    ~YROiPadRootVC() override;

    // --- geometry (from the screen's bounds) ---
    double screenWidth() const;
    double screenHeight() const;
    // The pages' height: the screen's height less the top bar.
    double pageHeight() const { return screenHeight() - 48; }
    // The tab width: 40 on the narrowest screen, else 50.
    double tabWidth() const;
    // The width of the hot clips' category column.
    double leftViewWidth() const;
    // Poster width of the recommendation and cinema grids, and the width of their left columns.
    double posterWidth() const;
    double leftColumnWidth() const;

    // --- the shell ---
    void initDataSource();
    void createScrollBtns();
    void addViewPage(ScrollView* scrollView, unsigned count);
    void creatScrollSubViewsInViews(View* page);
    void scrolBtnActionbtn(Button* button);
    void scrollViewDidScroll(ScrollView* scrollView);
    void changeTopNavView(float x);
    void gotoSearch();
    void gotoUserIfo();
    View* topNaviV() const { return m_topNaviV; }
    ScrollView* navScrollV() const { return m_navScrollV; }
    ImageView* navBgV() const { return m_navBgV; }
    ScrollView* homeScrollView() const { return m_homeScrollView; }
    QStringList scrollDataSource() const { return m_scrollDataSource; }
    Button* tabButton(int tag) const;
    View* page(int tag) const;
    Button* topNavButton() const;

    // --- live entrance ---
    void initLiveUI(View* page);
    void livePhoneAction(Button* tile);

    // --- hot clips (HotClipsTab, built with the page) ---
    void initHotUI(View* page);
    // Asks for all six categories again.
    void netWorkAction();
    ScrollView* hotBtnScrollV() const;
    ScrollView* hotScrollView() const;
    Button* networkTestBtn() const;
    Button* hotButton() const;
    QString hotRefreshTitle() const;
    // The clips of category 1 to 6.
    const QList<HotListModel>& hotDataArr(int category) const;
    // The page of category 1 to 6 (tags 2347 to 2352).
    View* hotPage(int category) const;

    // --- recommendations, cinema, series, special offers ---
    void initTuijianUI(View* page);
    void initMovieUI(View* page);
    void initZhuijuUI(View* page);
    void initZongyiUI(View* page);
    void initTeHuiUI(View* page);
    void commendLeftAction(Button* button);
    void movieLeftAction(Button* button);
    void teHuiAction(Button* button);
    void tuijianDataNetworkRequestWithUrlStr(const QString& kind);
    void tuijianLikeWatchDataNetworkRequest();
    Button* commendButton() const;
    Button* movieButton() const;
    YROBannerView* bannerView() const { return m_bannerView; }
    QString movieType() const { return m_movieType; }

    CollectionView* tuijianCollectionView() const { return m_tuijianCollectionView; }
    CollectionView* yuanxianCollectionView() const { return m_yuanxianCollectionView; }
    CollectionView* zhuijuCollectionView() const { return m_zhuijuCollectionView; }
    CollectionView* zongyiCollectionView() const { return m_zongyiCollectionView; }
    ImageView* tuijianHaveNotDataImg() const { return m_tuijianHaveNotDataImg; }
    ImageView* yuanxianHaveNotDataImg() const { return m_yuanxianHaveNotDataImg; }
    ImageView* zhuijuHaveNotDataImg() const { return m_zhuijuHaveNotDataImg; }
    ImageView* zongyiHaveNotDataImg() const { return m_zongyiHaveNotDataImg; }
    const QList<TuijianListModel>& recommendDataArr() const;
    const QList<MovieListModel>& movieDataArr() const;
    const QList<TVListModel>& tvDataArr() const;
    const QList<TVListModel>& zongyiDataArr() const;
    HomeListFeed* recommendFeed() const;
    HomeListFeed* movieFeed() const;
    HomeListFeed* seriesFeed() const;
    HomeListFeed* varietyFeed() const;

    void loadTVNewShops();
    void loadTVMoreShops();
    void loadNewMovieShops();
    void loadMoreMovieShops();
    void loadZongyiNewShops();
    void loadZongyiMoreShops();

    // The cinema genre's column id ("movie1" to "movie3" their own, anything else a fourth).
    static QString movieColumnId(const QString& movieType);

    // --- collection views ---
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    std::optional<double> minimumInteritemSpacingForCollectionView(CollectionView* collectionView) override;
    std::optional<double> minimumLineSpacingForCollectionView(CollectionView* collectionView) override;
    std::optional<QMarginsF> insetsForCollectionView(CollectionView* collectionView) override;

    void refreshViewBeginRefreshing(RefreshView* refreshView) override;

protected:
    void viewDidLoad() override;
    ToastForm toastForm() const override { return ToastForm::B; }

private:
    struct Lists;

    CollectionView* makePosterGrid(View* page, const QString& reuseIdentifier);
    CollectionView* makeBlockGrid(View* page, const QString& reuseIdentifier, HomeListFeed* feed, ImageView** noDataImage);
    View* makeLeftColumn(View* page, int firstTag, const QList<HomeButtons::Row>& rows,
                         void (YROiPadRootVC::*action)(Button*));
    void attachRefresh(CollectionView* grid, HomeListFeed* feed, ImageView* noData);
    ImageView* makeNoDataImage(View* page, const QPointF& centre);
    HomeListFeed* feedOf(CollectionView* collectionView) const;
    // The stored user value for the personalised requests: empty unless a user is logged in.
    QString userValue(const char* key) const;

    View* m_topNaviV = nullptr;
    ScrollView* m_navScrollV = nullptr;
    ImageView* m_navBgV = nullptr;
    ScrollView* m_homeScrollView = nullptr;
    QStringList m_scrollDataSource;
    QList<Button*> m_tabButtons;
    QList<View*> m_pages;
    QPointer<Button> m_topNavButton;
    QPointer<Button> m_commendButton;
    QPointer<Button> m_movieButton;
    YROBannerView* m_bannerView = nullptr;

    std::unique_ptr<HotClipsTab> m_hotClips;

    CollectionView* m_tuijianCollectionView = nullptr;
    CollectionView* m_yuanxianCollectionView = nullptr;
    CollectionView* m_zhuijuCollectionView = nullptr;
    CollectionView* m_zongyiCollectionView = nullptr;
    ImageView* m_tuijianHaveNotDataImg = nullptr;
    ImageView* m_yuanxianHaveNotDataImg = nullptr;
    ImageView* m_zhuijuHaveNotDataImg = nullptr;
    ImageView* m_zongyiHaveNotDataImg = nullptr;

    QString m_movieType;
    QString m_recommendType;
    std::unique_ptr<Lists> m_lists;
};
