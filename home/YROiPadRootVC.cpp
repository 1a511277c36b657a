/*
 * Builds the iPad home screen: a top strip of six tab buttons with a search pill and a user
 * button, and below it a horizontally paged area with one page per tab. The pages hold live
 * channels, hot clips, recommendations, cinema, series and special offers. Tabs and pages stay in
 * step both ways: tapping a tab scrolls the paged area to its page, and scrolling the area selects
 * the matching tab and slides a glow under it. The four list feeds are made in the constructor,
 * before any view exists, and are attached to their grids as each page is built. The collection
 * data source and delegate methods then find the feed by grid. viewDidLoad creates the views that
 * createScrollBtns hangs the tab strip and the pages under, and views are found again by tag, so
 * the tag values must stay distinct.
 */
#include "YROiPadRootVC.h"

#include "AccountKeys.h"
#include "AccountScreens.h"
#include "AppConfig.h"
#include "HomeList.h"
#include "HomePages.h"
#include "HomeQueries.h"
#include "HomeRouter.h"
#include "HotClipsTab.h"
#include "Json.h"
#include "NetWorkTest.h"
#include "TVFlowTwoLayout.h"
#include "TehuiTiles.h"
#include "TuijianCollectionViewCell.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewFlowLayout.h"
#include "lists/RefreshFooterView.h"
#include "lists/RefreshHeaderView.h"
#include "lists/ScrollView.h"
#include "storage/UserDefaults.h"
#include "time/Animation.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/PatternBackground.h"
#include "views/View.h"
#include "views/ViewTag.h"
#include "window/Screen.h"

namespace {

// Tag of the paged area, so scrollViewDidScroll can tell its scrolling apart from that of the hot
// clips pages.
constexpr int padPagedAreaTag = 606;
// Live tile i is tagged 1000 + i, recommendation buttons start at 6000 and cinema buttons at 3000.
// Each action subtracts its base to get the row index.
constexpr int padLiveTileTagBase = 1000;
constexpr int padRecommendTagBase = 6000;
constexpr int cinemaTagBase = 3000;

// The seven live tiles.
struct PadLiveTile
{
    // Image name of the tile's background, image name of its icon, and the UTF-8 caption.
    const char* picture;
    const char* icon;
    const char* title;
};
// Index i here matches frame i in initLiveUI and category i in padLiveCategories.
const PadLiveTile padLiveTiles[7] = {
    {"bg_all.jpg", "icon_all_nor", "全国"},       {"bg_weishi.jpg", "icon_weishi_nor", "卫视"},
    {"bg_yangshi.jpg", "icon_cctv_nor", "央视"},  {"bg_benditai.jpg", "icon_benditai_nor", "本地台"},
    {"bg_tiyu.jpg", "icon_tiyu", "体育"},         {"bg_zongyi.jpg", "icon_show_nor", "综艺"},
    {"bg_show.jpg", "icon_huikan", "回看"},
};
// The channel category each live tile opens (the sports tile opens the sports screen). The
// variety and catch-up tiles have no category of their own and list every channel.
const char* const padLiveCategories[7] = {"全国", "卫视", "央视", "地方台", nullptr, "全国", "全国"};

// Sets the frame so that its centre lands on centre: size 40×40 at (100, 50) gives the rect from
// (80, 30) to (120, 70).
void centreAt(View* view, const QSizeF& size, const QPointF& centre)
{
    view->setFrame(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size));
}

} // namespace

// Owns the four feeds. Each one is attached to its grid only when that page is built.
struct YROiPadRootVC::Lists
{
    std::unique_ptr<HomeList<TuijianListModel>> recommendations;
    std::unique_ptr<HomeList<MovieListModel>> movies;
    std::unique_ptr<HomeList<TVListModel>> series;
    std::unique_ptr<HomeList<TVListModel>> variety;
};

// The feeds are made here so their queries exist before any page asks for data.
YROiPadRootVC::YROiPadRootVC(QWidget* parent)
    : YRORootVC(parent)
    , m_lists(std::make_unique<Lists>())
{
    setObjectName(QStringLiteral("YROiPadRootVC"));
    initDataSource();
}

YROiPadRootVC::~YROiPadRootVC() = default;

// Each feed gets paging rules and a query. The recommendation and movie queries read
// m_recommendType and m_movieType when they run, so those must be set before a load starts.
void YROiPadRootVC::initDataSource()
{
    using Rules = HomeListFeed::Rules;
    // First pages hold two next pages' worth; a list ends once it holds its total.
    Rules paged;
    paged.firstPageSize = 18;
    paged.nextPageSize = 9;
    // With a first page of 18 and next pages of 9, the first page covers pages 1 and 2, so the
    // next request asks for page 3.
    paged.firstNextPageIndex = 3;
    paged.padsEmptyNextPage = true;
    paged.lastPage = HomeListFeed::LastPageRule::CountReachesTotal;

    // The recommendation rules start from defaults rather than from paged, and set their own sizes
    // and flags.
    Rules recommendations;
    recommendations.block = 7;
    recommendations.firstPageSize = 0;
    recommendations.nextPageSize = 0;
    recommendations.readsTotal = false;
    recommendations.clearsBeforeCheck = true;
    recommendations.checksNetwork = false;
    m_lists->recommendations = std::make_unique<HomeList<TuijianListModel>>(
        this, recommendations,
        HomeQueries::recommendations([this] { return m_recommendType; }, [this](const char* key) { return userValue(key); }));

    Rules movies = paged;
    movies.block = 7;
    // Movies keep the paged rules with smaller sizes. 14 is again two pages of 7, so the first
    // next page stays 3.
    movies.firstPageSize = 14;
    movies.nextPageSize = 7;
    m_lists->movies = std::make_unique<HomeList<MovieListModel>>(
        this, movies, HomeQueries::movies([this] { return m_movieType; }, &YROiPadRootVC::movieColumnId));

    m_lists->series = std::make_unique<HomeList<TVListModel>>(this, paged, HomeQueries::series());

    // Variety differs from series only in not checking the network.
    Rules variety = paged;
    variety.checksNetwork = false;
    m_lists->variety = std::make_unique<HomeList<TVListModel>>(this, variety, HomeQueries::variety());
}

// --- geometry ---

double YROiPadRootVC::screenWidth() const
{
    return Screen::bounds().width();
}

double YROiPadRootVC::screenHeight() const
{
    return Screen::bounds().height();
}

double YROiPadRootVC::tabWidth() const
{
    // 40 points on a 480-wide screen, 50 on any other width.
    return screenWidth() == 480 ? 40 : 50;
}

double YROiPadRootVC::leftViewWidth() const
{
    const double W = screenWidth();
    // 100, 110 or 120 on screens 480, 568 or 667 wide, and 130 on any other width.
    return W == 480 ? 100 : W == 568 ? 110 : W == 667 ? 120 : 130;
}

double YROiPadRootVC::posterWidth() const
{
    // Takes the screen height less the 48-point nav strip and 5 more, splits it into three rows
    // and scales by 0.71. A 768-high screen gives (768 - 53) / 3 × 0.71 ≈ 169.2.
    return (screenHeight() - 48 - 5) / 3 * 0.71;
}

double YROiPadRootVC::leftColumnWidth() const
{
    // What is left of the width after five posters and 10 points. A screen 1024 wide and 768 high
    // gives 1024 - 5 × 169.2 - 10 ≈ 168.
    return screenWidth() - 5 * posterWidth() - 10;
}

QString YROiPadRootVC::userValue(const char* key) const
{
    // Returns an empty string unless the login flag in user defaults is true, and also when the
    // key has no string stored.
    const UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.boolValue(QString::fromLatin1(AccountKeys::YarroisLogin)))
        return QString();
    return defaults.string(QString::fromLatin1(key)).value_or(QString());
}

// --- the shell ---

void YROiPadRootVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    const double W = screenWidth();
    // The 48-point nav strip sits on top, and the paged area starts right under it.
    m_topNaviV = new View(QRectF(0, 0, W, 48), this);
    m_topNaviV->setObjectName(QStringLiteral("topNaviV"));
    m_homeScrollView = new ScrollView(this);
    m_homeScrollView->setObjectName(QStringLiteral("homeScrollView"));
    m_homeScrollView->setFrame(QRectF(0, 48, W, pageHeight()));
    // The tag lets scrollViewDidScroll route this view's offsets to changeTopNavView.
    setTag(m_homeScrollView, padPagedAreaTag);
    m_homeScrollView->setBounces(false);
    m_homeScrollView->setPagingEnabled(true);
    // Tabs turn by a drag or a tab button; a wheel over a page (or past the end of its list)
    // does not turn them.
    m_homeScrollView->setScrollsWithWheel(false);
    m_homeScrollView->setShowsHorizontalScrollIndicator(false);
    m_homeScrollView->setBackgroundColor(Qt::white);
    // Every scroll of the paged area updates the tab selection and the glow.
    connect(m_homeScrollView, &ScrollView::didScroll, this, [this] { scrollViewDidScroll(m_homeScrollView); });
    // Builds the tab strip and then, through addViewPage, every page.
    createScrollBtns();
}

void YROiPadRootVC::createScrollBtns()
{
    const double W = screenWidth();
    const double a = tabWidth();
    m_scrollDataSource = {QStringLiteral("直播"), QStringLiteral("热门"), QStringLiteral("推荐"),
                          QStringLiteral("院线"), QStringLiteral("追剧"), QStringLiteral("特惠")};
    // Six titles give six buttons tagged 1 to 6 and six pages.
    const int n = int(m_scrollDataSource.size());

    m_navScrollV = new ScrollView(m_topNaviV);
    m_navScrollV->setObjectName(QStringLiteral("navScrollV"));
    m_navScrollV->setFrame(QRectF(0, 0, W, 48));
    m_navScrollV->setContentSize(QSizeF(a * n, 48));
    m_navScrollV->setShowsHorizontalScrollIndicator(false);
    QWidget* strip = m_navScrollV->contentView();
    for (int i = 0; i < n; ++i) {
        auto* button = new Button(strip);
        button->setObjectName(QStringLiteral("tab%1").arg(i + 1));
        // Buttons start 10 points in and are tabWidth apart: with width 50, tab 3 spans x 110 to
        // 160.
        button->setGeometry(QRectF(10 + a * i, 0, a, 48).toRect());
        button->setTitle(m_scrollDataSource[i]);
        button->setTitleColor(Qt::white);
        button->setTitleColor(QColor(0, 158, 237), Button::Selected);
        button->setTitleFont(Label::systemFont(15));
        setTag(button, i + 1);
        button->setTapAction([this, button] { scrolBtnActionbtn(button); });
        m_tabButtons.append(button);
    }
    // The first tab starts selected, matching the paged area's starting offset of 0.
    m_tabButtons.first()->setSelected(true);
    ImageView::named(QRectF(0, 46, W, 2), QStringLiteral("nav_bg_common2"), strip);

    // The search pill is a button: the search screen takes the keyword.
    const QRectF pill(a * n + 30, 5, W - a * n - 90, 38);
    auto* search = new Button(strip);
    search->setObjectName(QStringLiteral("searchBox"));
    search->setGeometry(pill.toRect());
    search->setBackgroundColor(QColor(59, 57, 79));
    search->setCornerRadius(19);
    search->setTapAction([this] { gotoSearch(); });
    // The divider sits at 70% of the pill's width, the magnifier just right of it, and the
    // placeholder fills the part on the left.
    auto* divider = new View(QRectF(0.7 * pill.width() - 5, 2, 1, 34), search);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setBackgroundColor(QColor(46, 44, 63));
    ImageView::named(QRectF(divider->frame().x() + 7.5, 2, 30, 30), QStringLiteral("icon_Homesosuo"), search)
        ->setObjectName(QStringLiteral("magnifier"));
    auto* placeholder = new Label(QRectF(15, 2, 0.7 * pill.width(), 30), search);
    placeholder->setObjectName(QStringLiteral("placeholder"));
    placeholder->setFont(Label::systemFont(13));
    placeholder->setTextColor(QColor(94, 94, 121));
    placeholder->setText(QStringLiteral("精确搜索.."));
    // On a 480-wide screen the placeholder text is hidden.
    placeholder->setVisible(W != 480);

    auto* userButton = new Button(strip);
    userButton->setObjectName(QStringLiteral("userButton"));
    userButton->setGeometry(QRectF(W - 50, 0, 48, 48).toRect());
    userButton->setImage(Resources::image(QStringLiteral("zhibo_nav_icon_quil")));
    userButton->setTapAction([this] { gotoUserIfo(); });

    m_navBgV = new ImageView(strip);
    m_navBgV->setObjectName(QStringLiteral("navBgV"));
    m_navBgV->setImage(Resources::image(QStringLiteral("icon_nav_bg_pressed")));
    // The glow starts centred under the first tab. changeTopNavView moves it from there.
    centreAt(m_navBgV, QSizeF(76.8, 76.8), QPointF(a / 2 + 9, 24));
    m_navBgV->setOpacity(0.35);

    // Needs m_homeScrollView, so viewDidLoad must have made it first.
    addViewPage(m_homeScrollView, unsigned(n));
}

void YROiPadRootVC::addViewPage(ScrollView* scrollView, unsigned count)
{
    const double W = screenWidth();
    for (unsigned k = 1; k <= count; ++k) {
        // Page k sits at x = (k - 1) × W, so page tag k matches tab tag k and the offsets that
        // scrolBtnActionbtn and changeTopNavView use.
        auto* page = new View(QRectF((k - 1) * W, 0, W, pageHeight()), scrollView->contentView());
        page->setObjectName(QStringLiteral("page%1").arg(k));
        setTag(page, int(k));
        m_pages.append(page);
        creatScrollSubViewsInViews(page);
    }
    // The content is exactly count pages wide, which paging relies on.
    scrollView->setContentSize(QSizeF(count * W, pageHeight()));
}

void YROiPadRootVC::creatScrollSubViewsInViews(View* page)
{
    // Tags 1 to 5 pick their page. Any other tag, 6 included, gets special offers.
    switch (tag(page)) {
    case 1:
        initLiveUI(page);
        break;
    case 2:
        initHotUI(page);
        break;
    case 3:
        initTuijianUI(page);
        break;
    case 4:
        initMovieUI(page);
        break;
    case 5:
        initZhuijuUI(page);
        break;
    default:
        initTeHuiUI(page);
        break;
    }
}

Button* YROiPadRootVC::tabButton(int tag) const
{
    // Tags are 1-based. A tag outside 1 to the count gives null.
    return tag >= 1 && tag <= m_tabButtons.size() ? m_tabButtons[tag - 1] : nullptr;
}

View* YROiPadRootVC::page(int tag) const
{
    return tag >= 1 && tag <= m_pages.size() ? m_pages[tag - 1] : nullptr;
}

Button* YROiPadRootVC::topNavButton() const
{
    return m_topNavButton;
}

Button* YROiPadRootVC::commendButton() const
{
    return m_commendButton;
}

Button* YROiPadRootVC::movieButton() const
{
    return m_movieButton;
}

void YROiPadRootVC::scrolBtnActionbtn(Button* button)
{
    if (!button)
        return;
    HomeButtons::select(button, m_topNavButton, m_navScrollV, 1, false);
    const double width = m_homeScrollView->width();
    const double height = m_homeScrollView->height();
    // Tab tag 3 scrolls, without animation, to the page at x = 2 × width.
    m_homeScrollView->scrollRectToVisible(QRectF(width * (tag(button) - 1), 48, width, height), false);
}

void YROiPadRootVC::scrollViewDidScroll(ScrollView* scrollView)
{
    if (!scrollView)
        return;
    // The paged area moves the tab selection with its horizontal offset. The hot clips pages pass
    // their vertical offset on.
    if (tag(scrollView) == padPagedAreaTag)
        changeTopNavView(float(scrollView->contentOffset().x()));
    else if (tag(scrollView) == HotClipsTab::pagesTag && m_hotClips)
        m_hotClips->changeHotLeftView(float(scrollView->contentOffset().y()));
}

void YROiPadRootVC::changeTopNavView(float x)
{
    const double a = tabWidth();
    // The root view is as wide as the screen.
    const float p = float(double(x) * a / screenWidth());
    const int h = int(p);
    int selected = 6;
    // With a = 50, h from 0 to 49 selects tab 1, 50 to 99 tab 2, and so on up to tab 5 below 250.
    // At 250 and above, the sixth page, the default of 6 stays.
    if (h > -a && h < 5 * a)
        selected = h < a ? 1 : int(h / a) + 1;
    for (Button* button : std::as_const(m_tabButtons))
        button->setSelected(tag(button) == selected);

    // The glow slides under the tab.
    QPointer<ImageView> glow = m_navBgV;
    const double from = m_navBgV->frame().x();
    // Over 500 ms the glow's left edge moves from wherever it is now to p + 5.
    const double to = p + 5;
    Animation::run(m_navBgV, 500, [glow, from, to](double t) {
        if (glow)
            glow->setFrame(QRectF(from + (to - from) * t, glow->frame().y(), glow->boundsSize().width(),
                                  glow->boundsSize().height()));
    });
}

void YROiPadRootVC::gotoSearch()
{
    HomePages::openSearch(this);
}

void YROiPadRootVC::gotoUserIfo()
{
    presentViewController(AccountScreens::makePersonalCentre(), true);
}

// --- live entrance ---

void YROiPadRootVC::initLiveUI(View* page)
{
    const double W = screenWidth();
    const double P = pageHeight();
    // Two rows of height X with a one-point gap fill the page height P.
    const double X = (P - 1) / 2;
    // T is the middle width left between the two 180-wide side columns and their gaps. On a
    // 1024-wide screen T = 661, so the top row splits into 264.4 and 396.6 and the bottom row into
    // 297.45 and 363.55.
    const double T = W - 180 - 180 - 3;
    const QRectF frames[7] = {
        {0, 0, 180, P},
        {181, 0, 0.4 * T, X},
        {182 + 0.4 * T, 0, 0.6 * T, X},
        {W - 180, 0, 180, X},
        {181, X + 1, 0.45 * T, X},
        {182 + 0.45 * T, X + 1, 0.55 * T, X},
        {W - 180, X + 1, 180, X},
    };
    for (int i = 0; i < 7; ++i) {
        const PadLiveTile& tile = padLiveTiles[i];
        const double w = frames[i].width();
        const double h = frames[i].height();
        auto* button = new Button(page);
        button->setObjectName(QStringLiteral("liveTile%1").arg(i));
        button->setGeometry(frames[i].toRect());
        setTag(button, padLiveTileTagBase + i);
        button->setTapAction([this, button] { livePhoneAction(button); });
        auto* background = ImageView::named(QRectF(0, 0, w, h), QString::fromLatin1(tile.picture), button);
        auto* icon = ImageView::named(QRectF(), QString::fromLatin1(tile.icon), background);
        auto* label = new Label(background);
        label->setFont(Label::systemFont(18));
        label->setTextAlignment(Qt::AlignHCenter);
        label->setTextColor(Qt::white);
        label->setText(QString::fromUtf8(tile.title));
        QPointF iconCentre(w / 2, h / 2 - 20);
        QPointF labelCentre(w / 2, h / 2 + 15);
        // Tile 2 puts its icon and caption right of centre and higher up, and tiles 4 and 5 put
        // them at the left quarter. The other tiles centre them a little above and below the
        // middle.
        if (i == 2) {
            iconCentre = QPointF(0.7 * w, h / 2 - 50);
            labelCentre = QPointF(0.7 * w, h / 2 - 30);
        } else if (i == 4 || i == 5) {
            iconCentre = QPointF(0.25 * w, h / 2 - 40);
            labelCentre = QPointF(0.25 * w, h / 2 - 5);
        }
        centreAt(icon, QSizeF(40, 40), iconCentre);
        centreAt(label, QSizeF(60, 20), labelCentre);
    }
}

void YROiPadRootVC::livePhoneAction(Button* tile)
{
    // Gets the index from the tile's tag. A tag outside 1000 to 1006 is ignored.
    const int index = tag(tile) - padLiveTileTagBase;
    if (index < 0 || index >= 7)
        return;
    // Only index 4 has no category; it opens the sports screen instead.
    if (!padLiveCategories[index]) {
        HomeRouter::openSports(this);
        return;
    }
    const QString category = QString::fromUtf8(padLiveCategories[index]);
    yLog() << QStringLiteral("---:%1").arg(category);
    HomeRouter::openLiveChannels(this, category);
}

// --- hot clips ---

void YROiPadRootVC::initHotUI(View* page)
{
    // The hot tab owns its page's views and data. It reads the user id through userValue, so the
    // id is empty while logged out.
    m_hotClips = std::make_unique<HotClipsTab>(page, leftViewWidth(), [this] { return userValue(AccountKeys::userId); });
    connect(m_hotClips.get(), &HotClipsTab::clipChosen, this,
            [this](const std::optional<QString>& contentId) { HomeRouter::openHotClip(this, contentId); });
    connect(m_hotClips.get(), &HotClipsTab::message, this, [this](const QString& text) { displayMessageWithText(text); });
}

void YROiPadRootVC::netWorkAction()
{
    // Does nothing before the hot page exists.
    if (m_hotClips)
        m_hotClips->netWorkAction();
}

// These hot accessors return null or empty until initHotUI has run.
ScrollView* YROiPadRootVC::hotBtnScrollV() const { return m_hotClips ? m_hotClips->hotBtnScrollV() : nullptr; }
ScrollView* YROiPadRootVC::hotScrollView() const { return m_hotClips ? m_hotClips->hotScrollView() : nullptr; }
Button* YROiPadRootVC::networkTestBtn() const { return m_hotClips ? m_hotClips->networkTestBtn() : nullptr; }
Button* YROiPadRootVC::hotButton() const { return m_hotClips ? m_hotClips->hotButton() : nullptr; }
QString YROiPadRootVC::hotRefreshTitle() const { return m_hotClips ? m_hotClips->hotRefreshTitle() : QString(); }
View* YROiPadRootVC::hotPage(int category) const { return m_hotClips ? m_hotClips->hotPage(category) : nullptr; }

const QList<HotListModel>& YROiPadRootVC::hotDataArr(int category) const
{
    // A static empty list keeps the returned reference valid when there is no hot tab.
    static const QList<HotListModel> none;
    return m_hotClips ? m_hotClips->hotDataArr(category) : none;
}

// --- recommendations, cinema, series, special offers ---

ImageView* YROiPadRootVC::makeNoDataImage(View* page, const QPointF& centre)
{
    // Each no-data image starts hidden and is passed to its page's feed through attach.
    auto* image = ImageView::named(QRectF(), QStringLiteral("noData"), page);
    image->setObjectName(QStringLiteral("noData"));
    centreAt(image, QSizeF(150, 150), centre);
    image->hide();
    return image;
}

CollectionView* YROiPadRootVC::makePosterGrid(View* page, const QString& reuseIdentifier)
{
    // Items are one poster wide and 1.4 times as high. The 2.5-point gaps match the spacing that
    // the delegate methods below return.
    const double s = posterWidth();
    const double L = leftColumnWidth();
    auto* layout = new CollectionViewFlowLayout;
    layout->setItemSize(QSizeF(s, 1.4 * s));
    layout->setMinimumInteritemSpacing(2.5);
    layout->setMinimumLineSpacing(2.5);
    auto* grid = new CollectionView(layout, page);
    grid->setObjectName(reuseIdentifier);
    // The grid fills the page to the right of the left column.
    grid->setFrame(QRectF(L, 0, screenWidth() - L, pageHeight()));
    grid->setBackgroundColor(YRORootVC::baseBackgroundColor());
    // This object is the data source and delegate for every grid, so the callbacks below must tell
    // the grids apart.
    grid->setDataSource(this);
    grid->setDelegate(this);
    grid->setAlwaysBounceVertical(true);
    // The reuse identifier is also the grid's object name, which cellForItemAtIndexPath uses to
    // dequeue cells.
    grid->registerCellClass<TuijianCollectionViewCell>(reuseIdentifier);
    return grid;
}

View* YROiPadRootVC::makeLeftColumn(View* page, int firstTag, const QList<HomeButtons::Row>& rows,
                                    void (YROiPadRootVC::*action)(Button*))
{
    const double L = leftColumnWidth();
    auto* column = ImageView::named(QRectF(0, 0, L, pageHeight()), QStringLiteral("bg_nav"), page);
    // The column is an image view, made interactive so that its buttons get taps.
    column->setUserInteractionEnabled(true);
    HomeButtons::addColumn(column, L, firstTag, rows, QMarginsF(-50, 35, 0, 0), QMarginsF(67, 10, 67, 27),
                           [this, action](Button* button) { (this->*action)(button); });
    return column;
}

void YROiPadRootVC::attachRefresh(CollectionView* grid, HomeListFeed* feed, ImageView* noData)
{
    auto* header = new RefreshHeaderView(this, grid);
    auto* footer = new RefreshFooterView(this, grid);
    // The feed is attached before the first refresh so the refresh has a grid, footer and no-data
    // image to update.
    feed->attach(grid, header, footer, noData);
    grid->reloadData();
    // The header was given this object, whose refreshViewBeginRefreshing passes the refresh on to
    // the matching feed.
    header->beginRefreshing();
}

void YROiPadRootVC::initTuijianUI(View* page)
{
    // The recommendations start with the first kind, which matches the first left button.
    tuijianDataNetworkRequestWithUrlStr(QStringLiteral("everyoneWatching"));
    const double L = leftColumnWidth();
    yLog() << QStringLiteral("---:%1").arg(L, 0, 'f', 6);
    makeLeftColumn(page, padRecommendTagBase, HomeButtons::recommendationRows(), &YROiPadRootVC::commendLeftAction);
    // Made as on the phone: no pictures, never shown.
    m_bannerView = HomeRouter::recommendationBanner(this, m_lists->recommendations.get(), QRectF(L, 0, 0, pageHeight()),
                                                    QStringLiteral("院线"));
    m_tuijianCollectionView = makePosterGrid(page, QStringLiteral("TuijianiPadCell"));
    m_tuijianHaveNotDataImg = makeNoDataImage(page, m_tuijianCollectionView->frame().center());
    // Recommendations get no refresh header or footer, so only the left buttons reload them.
    m_lists->recommendations->attach(m_tuijianCollectionView, nullptr, nullptr, m_tuijianHaveNotDataImg);
    m_tuijianCollectionView->reloadData();
}

void YROiPadRootVC::initMovieUI(View* page)
{
    // Set before attachRefresh, because the first refresh runs the movie query, which reads
    // m_movieType.
    m_movieType = QStringLiteral("movie1");
    makeLeftColumn(page, cinemaTagBase,
                   {{QStringLiteral("热映"), QStringLiteral("moviebtn_hot_white"), QStringLiteral("moviebtn_hot_blue")},
                    {QStringLiteral("中文"), QStringLiteral("moviebtn_zhongwen_white"), QStringLiteral("moviebtn_zhongwen_blue")},
                    {QStringLiteral("环球"), QStringLiteral("moviebtn_huanqiu_white"), QStringLiteral("moviebtn_huanqiu_blue")}},
                   &YROiPadRootVC::movieLeftAction);
    m_yuanxianCollectionView = makePosterGrid(page, QStringLiteral("YuanxianiPadCell"));
    m_yuanxianCollectionView->setAllowsMultipleSelection(false);
    m_yuanxianHaveNotDataImg = makeNoDataImage(page, m_yuanxianCollectionView->frame().center());
    attachRefresh(m_yuanxianCollectionView, m_lists->movies.get(), m_yuanxianHaveNotDataImg);
}

CollectionView* YROiPadRootVC::makeBlockGrid(View* page, const QString& reuseIdentifier, HomeListFeed* feed,
                                            ImageView** noDataImage)
{
    // Unlike the poster grids, these span the full page with no left column and use their own
    // layout.
    auto* grid = new CollectionView(new TVFlowTwoLayout, page);
    grid->setObjectName(reuseIdentifier);
    grid->setFrame(QRectF(0, 0, screenWidth(), pageHeight()));
    grid->setBackgroundColor(YRORootVC::baseBackgroundColor());
    grid->setDataSource(this);
    grid->setDelegate(this);
    grid->setAlwaysBounceVertical(true);
    grid->registerCellClass<TuijianCollectionViewCell>(reuseIdentifier);
    *noDataImage = makeNoDataImage(page, page->bounds().center());
    attachRefresh(grid, feed, *noDataImage);
    return grid;
}

void YROiPadRootVC::initZhuijuUI(View* page)
{
    m_zhuijuCollectionView =
        makeBlockGrid(page, QStringLiteral("ZhuijuiPadCell"), m_lists->series.get(), &m_zhuijuHaveNotDataImg);
    m_zhuijuCollectionView->setAllowsMultipleSelection(false);
}

void YROiPadRootVC::initZongyiUI(View* page)
{
    m_zongyiCollectionView =
        makeBlockGrid(page, QStringLiteral("zongyiiPadCell"), m_lists->variety.get(), &m_zongyiHaveNotDataImg);
}

void YROiPadRootVC::initTeHuiUI(View* page)
{
    setPatternBackground(page, Resources::image(QStringLiteral("bg_bofang")));
    // Every card, whatever its tag, goes to teHuiAction.
    TehuiTiles::add(page, (screenWidth() - 90) / 2, 150, [this](Button* card) { teHuiAction(card); });
}

void YROiPadRootVC::commendLeftAction(Button* button)
{
    if (!button)
        return;
    // Recommendation buttons 0, 1 and 2 load the kinds everyoneWatching, meWatching and likeWatch.
    HomeButtons::select(button, m_commendButton, this, padRecommendTagBase, true);
    const int index = tag(button) - padRecommendTagBase;
    if (index == 2)
        tuijianLikeWatchDataNetworkRequest();
    else if (index == 0)
        tuijianDataNetworkRequestWithUrlStr(QStringLiteral("everyoneWatching"));
    else if (index == 1)
        tuijianDataNetworkRequestWithUrlStr(QStringLiteral("meWatching"));
    // Each choice scrolls the grid back to the top.
    m_tuijianCollectionView->setContentOffset(QPointF(0, 0));
}

void YROiPadRootVC::movieLeftAction(Button* button)
{
    if (!button)
        return;
    HomeButtons::select(button, m_movieButton, this, cinemaTagBase, true);
    const int index = tag(button) - cinemaTagBase;
    // Button index 0 to 2 sets movie1 to movie3. Any other index keeps the previous type.
    if (index >= 0 && index < 3)
        m_movieType = QStringLiteral("movie%1").arg(index + 1);
    // A refresh through the header reloads the first page with the new type.
    if (RefreshHeaderView* header = m_lists->movies->header())
        header->beginRefreshing();
    m_yuanxianCollectionView->setContentOffset(QPointF(0, 0));
}

void YROiPadRootVC::teHuiAction(Button* button)
{
    QString address = AppConfig::portalBaseUrl() + QStringLiteral("/ProductTopic.action");
    // The first card opens the topic page as it is. Every other card adds the video tab query.
    if (tag(button) != TehuiTiles::firstTag)
        address += QStringLiteral("?tabId=video");
    HomePages::openSpecialOffer(this, address);
}

void YROiPadRootVC::tuijianDataNetworkRequestWithUrlStr(const QString& kind)
{
    // Must be set before loading, because the recommendation query reads it when it runs.
    m_recommendType = kind;
    m_lists->recommendations->loadFirstPage();
}

void YROiPadRootVC::tuijianLikeWatchDataNetworkRequest()
{
    tuijianDataNetworkRequestWithUrlStr(QStringLiteral("likeWatch"));
}

QString YROiPadRootVC::movieColumnId(const QString& movieType)
{
    // The cinema's three genres have columns of their own; anything else asks for a fourth.
    return HomeQueries::movieColumnId(movieType, QStringLiteral("20160308150957"));
}

const QList<TuijianListModel>& YROiPadRootVC::recommendDataArr() const { return m_lists->recommendations->items(); }
const QList<MovieListModel>& YROiPadRootVC::movieDataArr() const { return m_lists->movies->items(); }
const QList<TVListModel>& YROiPadRootVC::tvDataArr() const { return m_lists->series->items(); }
const QList<TVListModel>& YROiPadRootVC::zongyiDataArr() const { return m_lists->variety->items(); }
HomeListFeed* YROiPadRootVC::recommendFeed() const { return m_lists->recommendations.get(); }
HomeListFeed* YROiPadRootVC::movieFeed() const { return m_lists->movies.get(); }
HomeListFeed* YROiPadRootVC::seriesFeed() const { return m_lists->series.get(); }
HomeListFeed* YROiPadRootVC::varietyFeed() const { return m_lists->variety.get(); }

void YROiPadRootVC::loadTVNewShops() { m_lists->series->loadFirstPage(); }
void YROiPadRootVC::loadTVMoreShops() { m_lists->series->loadNextPage(); }
void YROiPadRootVC::loadNewMovieShops() { m_lists->movies->loadFirstPage(); }
void YROiPadRootVC::loadMoreMovieShops() { m_lists->movies->loadNextPage(); }
void YROiPadRootVC::loadZongyiNewShops() { m_lists->variety->loadFirstPage(); }
void YROiPadRootVC::loadZongyiMoreShops() { m_lists->variety->loadNextPage(); }

void YROiPadRootVC::refreshViewBeginRefreshing(RefreshView* refreshView)
{
    // Only the series, movie and variety feeds take refreshes, because recommendations have no
    // refresh views.
    HomeListFeed::refreshViewBeganRefreshing({seriesFeed(), movieFeed(), varietyFeed()}, refreshView);
}

// --- collection views ---

HomeListFeed* YROiPadRootVC::feedOf(CollectionView* collectionView) const
{
    // A grid not attached to any feed gets none, and then shows zero items.
    return HomeListFeed::shownIn({recommendFeed(), seriesFeed(), movieFeed(), varietyFeed()}, collectionView);
}

int YROiPadRootVC::numberOfItemsInSection(CollectionView* collectionView, int)
{
    const HomeListFeed* feed = feedOf(collectionView);
    return feed ? int(feed->count()) : 0;
}

CollectionViewCell* YROiPadRootVC::cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    // Cells are dequeued by the grid's object name, which is also the identifier its cell class
    // was registered under. The feed fills the cell, with default_movie passed as the fallback
    // image name.
    auto* cell = collectionView->dequeueReusableCell<TuijianCollectionViewCell>(collectionView->objectName(), path);
    if (const HomeListFeed* feed = feedOf(collectionView); cell && feed)
        feed->fillCell(cell, path.item, QStringLiteral("default_movie"));
    return cell;
}

void YROiPadRootVC::didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    // Out of range, a record is empty and opens nothing.
    const int index = path.item;
    // Each grid opens its own kind of screen. Recommendations and movies pass the cinema title,
    // and series and variety pass their own tab titles.
    if (collectionView == m_tuijianCollectionView)
        HomeRouter::openRecommendation(this, m_lists->recommendations->item(index), QStringLiteral("院线"));
    else if (collectionView == m_zhuijuCollectionView)
        HomeRouter::openSeries(this, m_lists->series->item(index).TVcid, QStringLiteral("追剧"));
    else if (collectionView == m_yuanxianCollectionView)
        HomeRouter::openMovie(this, m_lists->movies->item(index).movieId, QStringLiteral("院线"));
    else if (collectionView == m_zongyiCollectionView)
        HomeRouter::openSeries(this, m_lists->variety->item(index).TVcid, QStringLiteral("综艺"));
}

std::optional<double> YROiPadRootVC::minimumInteritemSpacingForCollectionView(CollectionView*)
{
    // Matches the 2.5 spacing set on the poster grids' layout.
    return 2.5;
}

std::optional<double> YROiPadRootVC::minimumLineSpacingForCollectionView(CollectionView*)
{
    return 2.5;
}

std::optional<QMarginsF> YROiPadRootVC::insetsForCollectionView(CollectionView*)
{
    return QMarginsF(0, 0, 0, 0);
}
