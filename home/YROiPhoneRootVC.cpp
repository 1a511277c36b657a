/*
 * The phone home screen: a 48-point top bar with a logo, a strip of seven tab buttons, a search
 * button and a user button, and under it a horizontally paged area with one page per tab.
 * viewDidLoad loads the cached lists first, then createScrollBtns builds the bar and calls
 * addViewPage, which builds each page by its tag. Five HomeList feeds made in the constructor hold
 * the series, movie, variety, VR and recommendation lists. Each grid made by makeGrid is attached
 * to one feed, and this object answers as that grid's data source, delegate and refresh delegate
 * by finding the grid's feed. Paging the area moves the tab selection, a tab tap pages the area,
 * and the live tiles take their pictures from an /initIndex reply that OutageRetry asks for again
 * after a failure.
 */
#include "YROiPhoneRootVC.h"

#include "AccountKeys.h"
#include "AccountScreens.h"
#include "AppConfig.h"
#include "HomeButtons.h"
#include "HomeList.h"
#include "HomePages.h"
#include "HomeQueries.h"
#include "HomeRouter.h"
#include "Json.h"
#include "MovieTypeTwoFlowLayout.h"
#include "NetWorkRequest.h"
#include "NetWorkTest.h"
#include "OutageRetry.h"
#include "TVFlowTwoLayout.h"
#include "TehuiTiles.h"
#include "TuijianCollectionViewCell.h"
#include "VRFlowLayout.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/RefreshFooterView.h"
#include "lists/RefreshHeaderView.h"
#include "lists/ScrollView.h"
#include "network/RemoteImageLoader.h"
#include "storage/UserDefaults.h"
#include "time/Animation.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/PatternBackground.h"
#include "views/View.h"
#include "views/ViewTag.h"

#include <QUrl>

namespace {

// Tab buttons use this colour only in their Selected state; unselected titles are white.
const QColor selectedTitleColor(0, 158, 237); // tab titles

// The six live tiles: background picture, icon and its side, title.
struct LiveTile
{
    const char* picture;
    // A null icon leaves the tile's centred ImageView without an image; the last two tiles also
    // have an empty title and show only their picture.
    const char* icon;
    double iconSide;
    const char* title;
    const char* replyKey; // the reply's picture for the tile
};
// The order is load-bearing: entry i gives tile i its frame in initLiveUI, its tag liveTileTagBase
// + i, and its action in livePhoneAction (0 to 3 open channel lists, 4 the event notice, 5 the
// day's pick).
const LiveTile liveTiles[6] = {
    {"bg_all_live.jpg", "icon_all_nor", 55, "全国", "allNavImgUrl"},
    {"bg_yangshi.jpg", "icon_cctv_nor", 55, "央视", "cctvNavImgUrl"},
    {"bg_weishi.jpg", "icon_weishi_nor", 40, "卫视", "wsNavImgUrl"},
    {"bg_difangtai.jpg", "icon_benditai_nor", 40, "地方台", "localNavImgUrl"},
    {"bg_euro.jpg", nullptr, 40, "", "eventNoticeImgUrl"},
    {"bg_todayLook.jpg", nullptr, 40, "", "todayNoticeImgUrl"},
};

// Live tile buttons are tagged 1000 to 1005; livePhoneAction subtracts this base to get back the
// index into liveTiles.
constexpr int liveTileTagBase = 1000;
// Recommendation column buttons are tagged from 6000; commendLeftAction maps offset 0, offset 1
// and any other offset to its three request kinds.
constexpr int recommendTagBase = 6000;
// Movie genre buttons are tagged 3000 to 3004; movieLeftAction turns offset k into the genre
// "movie(k+1)".
constexpr int movieTagBase = 3000;
// Marks the paged area, so scrollViewDidScroll reacts to it and to no other scroll view that calls
// it.
constexpr int pagedAreaTag = 606;
// The tab changeTopNavView selects when the offset falls outside the range it maps. It must not
// exceed the seven titles in createScrollBtns, or tabButton returns null.
constexpr int tabCount = 7;

// Shown by didSelectItemAtIndexPath instead of opening anything when there is no network.
const QString networkMessage = QStringLiteral("请检查网络情况");

// A reply value that is a text with something in it.
std::optional<QString> replyText(const QJsonObject& reply, const char* key)
{
    // A missing key, a non-text value such as a number, and an empty text all give nullopt.
    // Callers can therefore treat "has a value" as "has something usable".
    const QJsonValue value = reply.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// What the screen keeps of the entrance-tile reply: the texts at its top level, the only values
// it reads (a list the reply carries besides would be held whole for nothing).
QJsonObject textsOf(const QJsonObject& reply)
{
    QJsonObject texts;
    // Numbers, objects and arrays are dropped, so replyText on the kept object finds only keys
    // whose values were texts.
    for (auto entry = reply.constBegin(); entry != reply.constEnd(); ++entry)
        if (entry->isString())
            texts.insert(entry.key(), *entry);
    return texts;
}

// A view centred at centre.
void centre(View* view, const QSizeF& size, const QPointF& centre)
{
    // The origin is the centre less half the size. For example, size 30×30 centred at (50, 15)
    // gives the frame (35, 0, 30, 30).
    view->setFrame(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()));
}

} // namespace

// One feed per list tab. Each is made once in the constructor and lives as long as the screen. The
// live and special-offer tabs have no feed.
struct YROiPhoneRootVC::Lists
{
    std::unique_ptr<HomeList<TVListModel>> series;
    std::unique_ptr<HomeList<MovieListModel>> movies;
    std::unique_ptr<HomeList<TVListModel>> variety;
    std::unique_ptr<HomeList<MovieListModel>> vr;
    std::unique_ptr<HomeList<TuijianListModel>> recommendations;
};

// m_noticeRetry's callback re-runs todayNoticeRequest, so a failed notice request is asked again
// through the same path as the first one.
YROiPhoneRootVC::YROiPhoneRootVC(QWidget* parent)
    : YRORootVC(parent)
    , m_lists(std::make_unique<Lists>())
    , m_noticeRetry(std::make_unique<OutageRetry>(this, [this] { todayNoticeRequest(); }))
{
    setObjectName(QStringLiteral("YROiPhoneRootVC"));
    // The page height is the screen height less the 48-point top bar. Every page frame and
    // leftColumnWidth depend on it, so it is set before any view is built.
    m_viewHeight = newSCREENH - 48;

    using Rules = HomeListFeed::Rules;
    // The series feed keeps the Rules defaults except its cache file and the log written when the
    // first page comes back empty.
    Rules series;
    series.cacheFile = QStringLiteral("zhuiju.plist");
    series.emptyFirstPageLog = QStringLiteral("----电视剧下拉：%1");
    m_lists->series = std::make_unique<HomeList<TVListModel>>(this, series, HomeQueries::series());

    // The movie query reads m_movieType through a lambda at request time, so the genre picked in
    // the left column applies to the next load. movieColumnId turns that genre into the column id.
    Rules movies;
    movies.block = 7;
    movies.firstPageSize = 14;
    movies.nextPageSize = 14;
    movies.scrollsToTop = true;
    movies.cacheFile = QStringLiteral("yuanxian.plist");
    movies.cacheKind = QStringLiteral("movie1");
    movies.emptyFirstPageLog = QStringLiteral("----院线下拉：%1");
    m_lists->movies = std::make_unique<HomeList<MovieListModel>>(
        this, movies, HomeQueries::movies([this] { return m_movieType; }, &YROiPhoneRootVC::movieColumnId));

    // Unlike the series, the variety feed sets clearsBeforeCheck and logs its next-page loads.
    Rules variety;
    variety.clearsBeforeCheck = true;
    variety.cacheFile = QStringLiteral("zongyi.plist");
    variety.nextPageLog = QStringLiteral("----AFN综艺上拉：%1");
    m_lists->variety = std::make_unique<HomeList<TVListModel>>(this, variety, HomeQueries::variety());

    Rules vr;
    vr.block = 6;
    vr.firstPageSize = 6;
    vr.nextPageSize = 6;
    vr.cacheFile = QStringLiteral("vr.plist");
    vr.emptyFirstPageLog = QStringLiteral("----VR下拉：%1");
    m_lists->vr = std::make_unique<HomeList<MovieListModel>>(this, vr, HomeQueries::vr());

    // Recommendations set no cache file, and initDataSource loads no cache for them. The query
    // reads m_recommendType and the stored user values lazily, so a change of kind or login
    // applies on the next refresh.
    Rules recommendations;
    recommendations.block = 7;
    recommendations.firstPageSize = 0;
    recommendations.nextPageSize = 0;
    recommendations.readsTotal = false;
    recommendations.clearsBeforeCheck = true;
    recommendations.scrollsToTop = true;
    recommendations.checksNetwork = false;
    m_lists->recommendations = std::make_unique<HomeList<TuijianListModel>>(
        this, recommendations,
        HomeQueries::recommendations([this] { return m_recommendType; }, [this](const char* key) { return userValue(key); }));
}

YROiPhoneRootVC::~YROiPhoneRootVC() = default;

double YROiPhoneRootVC::leftViewWidth() const
{
    // The width class picks 72, 110, 120 or 130 points for the hot clips' category column.
    return screenMetrics().byWidth(72.0, 110.0, 120.0, 130.0);
}

double YROiPhoneRootVC::leftColumnWidth() const
{
    // The narrowest screen gets a fixed 72 points.
    if (newSCREENW == 480)
        return 72;
    // The rest of the width after five poster columns, each 0.71 × (page height − 2.5) / 2 wide,
    // and a 10-point margin. For example, width 667 and page height 327 give 667 − 10 − 575.99 ≈
    // 81 points.
    return newSCREENW - 10 - 5 * 0.71 * (m_viewHeight - 2.5) / 2;
}

QString YROiPhoneRootVC::userValue(const char* key) const
{
    // With no stored value for the key, it returns an empty string, which the personalised queries
    // receive as is.
    return UserDefaults::standard().string(QString::fromLatin1(key)).value_or(QString());
}

// --- the shell ---

void YROiPhoneRootVC::viewDidLoad()
{
    // The cached lists are loaded before any grid exists, so each grid's first reloadData in
    // makeGrid already shows cached items while its header refreshes.
    YRORootVC::viewDidLoad();
    initDataSource();

    m_topNaviV = new View(QRectF(0, 0, newSCREENW, 48), this);
    m_topNaviV->setObjectName(QStringLiteral("topNaviV"));

    // The paged area sits directly under the top bar and is one screen wide and one page high;
    // each page is a screen-wide slice of its content.
    m_homeScrollView = new ScrollView(this);
    m_homeScrollView->setObjectName(QStringLiteral("homeScrollView"));
    m_homeScrollView->setFrame(QRectF(0, 48, newSCREENW, m_viewHeight));
    setTag(m_homeScrollView, pagedAreaTag);
    // Without bounce, paging stops at the first and last page, which keeps the offsets
    // changeTopNavView maps inside the range it expects.
    m_homeScrollView->setBounces(false);
    m_homeScrollView->setPagingEnabled(true);
    // Tabs turn by a drag or a tab button; a wheel over a page (or past the end of its list)
    // does not turn them.
    m_homeScrollView->setScrollsWithWheel(false);
    m_homeScrollView->setShowsHorizontalScrollIndicator(false);
    m_homeScrollView->setBackgroundColor(Qt::white);
    // Every scroll of the area, drag or programmatic, passes through scrollViewDidScroll, which
    // checks the tag before moving the tab selection.
    connect(m_homeScrollView, &ScrollView::didScroll, this, [this] { scrollViewDidScroll(m_homeScrollView); });

    // This needs m_topNaviV and m_homeScrollView to exist already: it adds the tab strip to the
    // one and the pages to the other.
    createScrollBtns();
}

void YROiPhoneRootVC::createScrollBtns()
{
    const double W = newSCREENW;
    const ScreenMetrics metrics = screenMetrics();
    ImageView::named(QRectF(7.5, 10, 66.5, 27), QStringLiteral("logo_Yarro03"), m_topNaviV)->setObjectName("logo");

    // This order fixes the tab tags 1 to 7, and creatScrollSubViewsInViews builds page k for tag
    // k. Reordering the titles without changing that switch would put titles over the wrong pages.
    m_scrollDataSource = {QStringLiteral("电视"), QStringLiteral("追剧"), QStringLiteral("大片"), QStringLiteral("综艺"),
                          QStringLiteral("VR"), QStringLiteral("推荐"), QStringLiteral("特惠")};
    const int n = int(m_scrollDataSource.size());

    // Widths not made for the phones take the widest strip.
    const double stripWidth = metrics.byWidth(50.0 * n - 30, 50.0 * n + 10, 50.0 * n + 20, 50.0 * n + 20);
    m_navScrollV = new ScrollView(m_topNaviV);
    m_navScrollV->setObjectName(QStringLiteral("navScrollV"));
    m_navScrollV->setFrame(QRectF(74, 0, stripWidth, 48));
    m_navScrollV->setContentSize(QSizeF(50.0 * n - 5, 48));
    m_navScrollV->setShowsHorizontalScrollIndicator(false);
    // The buttons start at x = 10, so this starting offset puts the first tab at the strip's left
    // edge.
    m_navScrollV->setContentOffset(QPointF(10, 0));
    for (int i = 0; i < n; ++i) {
        auto* button = new Button(m_navScrollV->contentView());
        button->setObjectName(QStringLiteral("tab%1").arg(i + 1));
        button->setGeometry(10 + 50 * i, 2, 50, 44);
        button->setTitle(m_scrollDataSource[i]);
        button->setTitleColor(Qt::white);
        button->setTitleColor(selectedTitleColor, Button::Selected);
        button->setTitleFont(Label::systemFont(16));
        button->setBackgroundImage(Resources::image(QStringLiteral("topBtn_selectBg")), Button::Selected);
        // Tag i+1 is the tab number: scrolBtnActionbtn pages to it and tabButton indexes
        // m_tabButtons by it.
        setTag(button, i + 1);
        button->setTapAction([this, button] { scrolBtnActionbtn(button); });
        m_tabButtons.append(button);
    }
    // The first tab starts selected to match the area's starting offset of 0.
    m_tabButtons.first()->setSelected(true);

    ImageView::named(QRectF(0, 46, W, 2), QStringLiteral("nav_bg_common2"), m_topNaviV);

    auto* userButton = new Button(m_topNaviV);
    userButton->setObjectName(QStringLiteral("userButton"));
    userButton->setGeometry(QRectF(W - 50, 0, 48, 48).toRect());
    userButton->setImage(Resources::image(QStringLiteral("zhibo_nav_icon_quil")));
    userButton->setTapAction([this] { gotoUserIfo(); });

    // The search box is a button: the search screen takes the keyword.
    const double d = metrics.byWidth(315.0, 390.0, 425.0, 450.0, WidthClass::W568);
    const float g = metrics.byWidth(0.66f, 0.65f, 0.72f, 0.77f, WidthClass::W568);
    const bool narrow = metrics.widthClass() == WidthClass::W480 || metrics.widthClass() == WidthClass::W568;
    // The box starts d + 50 points in and its right edge is always W − 45, whatever d is.
    const QRectF box(d + 50, 9, W - d - 95, 30);
    auto* searchBox = new Button(m_topNaviV);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    searchBox->setGeometry(box.toRect());
    searchBox->setBackgroundColor(QColor(59, 57, 79));
    searchBox->setCornerRadius(15);
    searchBox->setTapAction([this] { gotoSearch(); });

    // The divider sits at fraction g of the box width, and the magnifier is placed 7.5 points to
    // its right.
    auto* divider = new View(QRectF(g * box.width(), 2, 1, 26), searchBox);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setBackgroundColor(QColor(46, 44, 63));
    auto* magnifier = ImageView::named(QRectF(divider->frame().x() + 7.5, 0, 30, 30), QStringLiteral("icon_Homesosuo"), searchBox);
    magnifier->setObjectName(QStringLiteral("magnifier"));
    auto* placeholder = new Label(QRectF(10, 0, 0.7 * box.width(), 30), searchBox);
    placeholder->setObjectName(QStringLiteral("placeholder"));
    placeholder->setFont(Label::systemFont(13));
    placeholder->setTextColor(QColor(94, 94, 121));
    placeholder->setText(QStringLiteral("精确搜索.."));
    // On the two narrowest width classes, the placeholder and divider are hidden and the magnifier
    // alone is centred in the box.
    if (narrow) {
        placeholder->hide();
        divider->hide();
        centre(magnifier, QSizeF(30, 30), QPointF(box.width() / 2, 15));
    }

    // Pages are added only after the titles are set, because their number comes from the title
    // list.
    addViewPage(m_homeScrollView, unsigned(n));
}

void YROiPhoneRootVC::addViewPage(ScrollView* scrollView, unsigned count)
{
    for (unsigned k = 1; k <= count; ++k) {
        // Page k sits at x = (k − 1) × screen width and gets tag k, so m_pages[k − 1] is the page
        // for tab k.
        auto* page = new View(QRectF((k - 1) * newSCREENW, 0, newSCREENW, m_viewHeight), scrollView->contentView());
        page->setObjectName(QStringLiteral("page%1").arg(k));
        setTag(page, int(k));
        m_pages.append(page);
        creatScrollSubViewsInViews(page);
    }
    // The content is exactly count screens wide, so paging stops on one page per tab.
    scrollView->setContentSize(QSizeF(count * newSCREENW, m_viewHeight));
}

void YROiPhoneRootVC::creatScrollSubViewsInViews(View* page)
{
    // Tags 1 to 6 pick the matching builder; 7, or any higher tag, gets the special offers.
    switch (tag(page)) {
    case 1:
        initLiveUI(page);
        break;
    case 2:
        initZhuijuUI(page);
        break;
    case 3:
        initMovieUI(page);
        break;
    case 4:
        initZongyiUI(page);
        break;
    case 5:
        initNewVRVideoUI(page);
        break;
    case 6:
        initTuijianUI(page);
        break;
    default:
        initTeHuiUI(page);
        break;
    }
}

Button* YROiPhoneRootVC::topNavButton() const
{
    // A QPointer becomes null once its button is destroyed, so these getters give null instead of
    // a dangling pointer.
    return m_topNavButton;
}

Button* YROiPhoneRootVC::commendButton() const
{
    return m_commendButton;
}

Button* YROiPhoneRootVC::movieButton() const
{
    return m_movieButton;
}

Button* YROiPhoneRootVC::tabButton(int tag) const
{
    // Tags outside 1 to the number of tabs give null.
    return tag >= 1 && tag <= m_tabButtons.size() ? m_tabButtons[tag - 1] : nullptr;
}

View* YROiPhoneRootVC::page(int tag) const
{
    return tag >= 1 && tag <= m_pages.size() ? m_pages[tag - 1] : nullptr;
}

void YROiPhoneRootVC::gotoSearch()
{
    HomePages::openSearch(this);
}

void YROiPhoneRootVC::gotoUserIfo()
{
    presentViewController(AccountScreens::makePersonalCentre(), true);
}

void YROiPhoneRootVC::scrolBtnActionbtn(Button* button)
{
    if (!button)
        return;
    HomeButtons::select(button, m_topNavButton, m_navScrollV, 1, false);
    const int index = tag(button);
    const double width = m_homeScrollView->width();
    const double height = m_homeScrollView->height();
    // Page k starts at width × (k − 1). For example, tab 3 on a 667-wide area scrolls to x = 1334
    // without animation, and the resulting didScroll reselects the tab.
    m_homeScrollView->scrollRectToVisible(QRectF(width * (index - 1), 48, width, height), false);
}

void YROiPhoneRootVC::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView && tag(scrollView) == pagedAreaTag)
        changeTopNavView(float(scrollView->contentOffset().x()));
}

void YROiPhoneRootVC::changeTopNavView(float x)
{
    for (Button* button : std::as_const(m_tabButtons))
        button->setSelected(false);
    // One page of offset maps to 50 units. For example, x = 1334 on a 667-wide screen gives p =
    // 100, so h = 100 and tab 100/50 + 1 = 3.
    const float p = float(double(x) * 50 / newSCREENW);
    const int h = int(p);
    int selected = tabCount;
    // h from −49 to 49 selects tab 1, and 250 to 299 selects tab 6. The last page (h = 300) and
    // anything outside the range fall back to tabCount.
    if (h >= -49 && h <= 299)
        selected = h < 50 ? 1 : h / 50 + 1;
    tabButton(selected)->setSelected(true);

    // On the narrowest screen the strip shows the last tabs while one of them is selected.
    if (newSCREENW != 480)
        return;
    const QPointF from = m_navScrollV->contentOffset();
    // While one of pages 5 to 7 is selected (h/50 ≥ 4) the strip moves to offset 80 to show the
    // last tabs; otherwise it goes back to offset 10.
    const QPointF to(h / 50 < 4 ? 10 : 80, 0);
    // The animation holds a QPointer, so it stops writing once the strip is gone.
    QPointer<ScrollView> strip = m_navScrollV;
    Animation::run(m_navScrollV, 1000, [strip, from, to](double t) {
        if (strip)
            strip->setContentOffset(from + (to - from) * t);
    });
}

// --- the live entrance ---

void YROiPhoneRootVC::initLiveUI(View* page)
{
    // The notices are asked for once, when the live page is built; later requests come only from
    // m_noticeRetry.
    todayNoticeRequest();
    const ScreenMetrics metrics = screenMetrics();
    const double B = metrics.byWidth(100.0, 130.0, 150.0, 170.0, WidthClass::W667);
    const double C = metrics.byWidth(100.0, 110.0, 130.0, 150.0, WidthClass::W667);
    // G is the width of each of the two middle columns: the screen width less the first column,
    // the last column and three 1-point gaps, halved.
    const double G = (newSCREENW - B - C - 3) / 2;
    const double VH = m_viewHeight;
    // The half-height tiles share the page height with a 1-point gap. For example, a page height
    // of 327 gives two tiles 163 high.
    const double Hh = (VH - 1) / 2;
    // Tiles 0 and 1 span the full height at the left; tiles 2 and 3 stack in the third column and
    // tiles 4 and 5 in the fourth.
    const QRectF frames[6] = {
        {0, 0, B, VH},
        {B + 1, 0, G, VH},
        {B + G + 2, 0, G, Hh},
        {B + G + 2, Hh + 1, G, Hh},
        {B + 2 * G + 3, 0, C, Hh},
        {B + 2 * G + 3, Hh + 1, C, Hh},
    };
    for (int i = 0; i < 6; ++i) {
        const LiveTile& tile = liveTiles[i];
        const QRectF frame = frames[i];
        auto* button = new Button(page);
        button->setObjectName(QStringLiteral("liveTile%1").arg(i));
        button->setGeometry(frame.toRect());
        setTag(button, liveTileTagBase + i);
        button->setTapAction([this, button] { livePhoneAction(button); });

        const double bw = frame.width();
        const double bh = frame.height();
        auto* background = ImageView::named(QRectF(0, 0, bw, bh), QString::fromLatin1(tile.picture), button);
        // Background i must stay at index i here, because the notice reply sets m_liveBgArr[i]
        // from liveTiles[i].replyKey.
        m_liveBgArr.append(background);
        auto* icon = new ImageView(background);
        if (tile.icon)
            icon->setImage(Resources::image(QString::fromLatin1(tile.icon)));
        centre(icon, QSizeF(tile.iconSide, tile.iconSide), QPointF(bw / 2, bh / 2 - 20));
        auto* label = new Label(background);
        label->setFont(Label::systemFont(18));
        label->setTextAlignment(Qt::AlignHCenter);
        label->setTextColor(Qt::white);
        label->setText(QString::fromUtf8(tile.title));
        // Each label sits 25, 5 or 15 points below the tile's centre, under an icon that sits 20
        // points above it.
        const double labelDown = i == 0 ? 25 : i == 1 ? 5 : 15;
        centre(label, QSizeF(80, 20), QPointF(bw / 2, bh / 2 + labelDown));
    }
}

void YROiPhoneRootVC::todayNoticeRequest()
{
    const QString url = AppConfig::apiBaseUrl() + QStringLiteral("/initIndex");
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        url, std::nullopt, this, [this, url](const QJsonValue& reply, const auto& error) {
            // Until the notices come, the tiles show their own pictures and they are asked again
            // whenever the back end answers.
            if (NetWorkRequest::isFailedReply(reply, error))
                m_noticeRetry->failed(url);
            else
                m_noticeRetry->succeeded();
            // The request's outcome is already recorded with the retry, even when the reply
            // carries nothing to show.
            if (!reply.isObject() || reply.toObject().isEmpty())
                return; // nothing came: the tiles keep what they show
            // Only the texts are kept: livePhoneAction later reads the event link and the content
            // id from them.
            m_liveLastdDic = textsOf(reply.toObject());
            for (int i = 0; i < 6 && i < m_liveBgArr.size(); ++i) {
                const auto address = replyText(m_liveLastdDic, liveTiles[i].replyKey);
                // Only a key with a non-empty text replaces a tile's picture; the tile's own
                // picture is the placeholder while the remote one loads.
                if (address)
                    RemoteImageLoader::setImageWithUrl(m_liveBgArr[i], QUrl(*address),
                                                       Resources::image(QString::fromLatin1(liveTiles[i].picture)));
            }
        });
}

void YROiPhoneRootVC::livePhoneAction(Button* tile)
{
    const int index = tag(tile) - liveTileTagBase;
    // Tiles 0 to 3 open the channel list named by the tile's title.
    if (index >= 0 && index < 4) {
        HomeRouter::openLiveChannels(this, QString::fromUtf8(liveTiles[index].title));
    } else if (index == 4) {
        // Before a reply arrives, or when it lacks the link, replyText gives nullopt; if
        // HomeRouter::webPageAddress then yields nothing, the tap does nothing.
        if (const auto address = HomeRouter::webPageAddress(replyText(m_liveLastdDic, "eventNoticeLinkUrl")))
            HomePages::openEventNotice(this, *address);
    } else if (index == 5) {
        // The content id goes on as an optional, so a missing id is passed along rather than
        // stopping the tap here.
        HomeRouter::openMovie(this, replyText(m_liveLastdDic, "contentId"), QStringLiteral("今日看啥"));
    }
}

// --- the tab pages ---

CollectionView* YROiPhoneRootVC::makeGrid(View* page, const QRectF& frame, PosterBlockLayout* layout,
                                          const QString& reuseIdentifier, HomeListFeed* feed, ImageView** noDataImage)
{
    auto* grid = new CollectionView(layout, page);
    // The reuse identifier is also the grid's object name; cellForItemAtIndexPath dequeues by
    // objectName, so the two must stay equal.
    grid->setObjectName(reuseIdentifier);
    grid->setFrame(frame);
    setPatternBackground(grid, Resources::image(QStringLiteral("bg_all_big.jpg")));
    grid->setDataSource(this);
    grid->setDelegate(this);
    grid->setAlwaysBounceVertical(true);
    grid->registerCellClass<TuijianCollectionViewCell>(reuseIdentifier);

    // The header and footer report to this object, and refreshViewBeginRefreshing passes each
    // refresh on to the feed that owns it.
    auto* header = new RefreshHeaderView(this, grid);
    header->setBackgroundColor(QColor(48, 37, 61));
    auto* footer = new RefreshFooterView(this, grid);

    // The no-data image is a sibling of the grid on the page, centred over the grid's frame and
    // hidden; the attached feed decides when to show it.
    auto* noData = new ImageView(page);
    noData->setObjectName(QStringLiteral("noData"));
    noData->setImage(Resources::image(QStringLiteral("noData")));
    centre(noData, QSizeF(150, 150), frame.center());
    noData->hide();
    *noDataImage = noData;

    // The feed is attached before reloadData, so feedOf finds it when the grid first asks for its
    // items. beginRefreshing then starts the first-page load.
    feed->attach(grid, header, footer, noData);
    grid->reloadData();
    header->beginRefreshing();
    return grid;
}

View* YROiPhoneRootVC::makeLeftColumn(View* page, bool scrolls, int firstTag, const QList<HomeButtons::Row>& rows,
                                      double imageInset, void (YROiPhoneRootVC::*action)(Button*))
{
    const double LW = leftColumnWidth();
    // This image view gets user interaction so the buttons inside it can take taps.
    auto* column = ImageView::named(QRectF(0, 0, LW, m_viewHeight), QStringLiteral("bg_nav"), page);
    column->setObjectName(QStringLiteral("leftColumn"));
    column->setUserInteractionEnabled(true);
    QWidget* parent = column;
    // A scrolling column holds the rows in a scroll view whose content is rowHeight × the number
    // of rows.
    if (scrolls) {
        auto* scroll = new ScrollView(column);
        scroll->setFrame(QRectF(0, 0, LW, m_viewHeight));
        scroll->setContentSize(QSizeF(0, HomeButtons::rowHeight * rows.size()));
        scroll->setShowsVerticalScrollIndicator(false);
        parent = scroll->contentView();
    }
    HomeButtons::addColumn(parent, LW, firstTag, rows, QMarginsF(-50, 35, 0, 0),
                           QMarginsF(imageInset, 10, imageInset, 27), [this, action](Button* button) { (this->*action)(button); });
    return column;
}

void YROiPhoneRootVC::initZhuijuUI(View* page)
{
    m_zhuijuCollectionView = makeGrid(page, QRectF(0, 0, newSCREENW, m_viewHeight), new TVFlowTwoLayout,
                                      QStringLiteral("ZhuijuCell"), m_lists->series.get(), &m_zhuijuHaveNotDataImg);
}

void YROiPhoneRootVC::initMovieUI(View* page)
{
    // The genre is set before the grid is made, because makeGrid starts the first refresh and the
    // query reads m_movieType.
    m_movieType = QStringLiteral("movie1");
    const double V = screenMetrics().byWidth(49.0, 52.0, 53.0, 53.0);
    makeLeftColumn(page, true, movieTagBase,
                   {{QStringLiteral("剧情"), QStringLiteral("movieicon_juqing_white"), QStringLiteral("movieicon_juqing_blue")},
                    {QStringLiteral("动作"), QStringLiteral("movieicon_dongzuo_white"), QStringLiteral("movieicon_dongzuo_blue")},
                    {QStringLiteral("搞笑"), QStringLiteral("moviebtn_gaoxiao_white"), QStringLiteral("moviebtn_gaoxiao_blue")},
                    {QStringLiteral("爱情"), QStringLiteral("movieicon_aiqing_white"), QStringLiteral("movieicon_aiqing_blue")},
                    {QStringLiteral("惊悚"), QStringLiteral("movieicon_jingsong_white"), QStringLiteral("movieicon_jingsong_blue")}},
                   V, &YROiPhoneRootVC::movieLeftAction);
    const double LW = leftColumnWidth();
    m_yuanxianCollectionView = makeGrid(page, QRectF(LW, 0, newSCREENW - LW, m_viewHeight), new MovieTypeTwoFlowLayout,
                                        QStringLiteral("YuanxianCell"), m_lists->movies.get(), &m_yuanxianHaveNotDataImg);
    m_yuanxianCollectionView->setAllowsMultipleSelection(false);
    m_yuanxianCollectionView->setShowsVerticalScrollIndicator(false);
}

void YROiPhoneRootVC::initZongyiUI(View* page)
{
    m_zongyiCollectionView = makeGrid(page, QRectF(0, 0, newSCREENW, m_viewHeight), new TVFlowTwoLayout,
                                      QStringLiteral("zongyiCell"), m_lists->variety.get(), &m_zongyiHaveNotDataImg);
}

void YROiPhoneRootVC::initNewVRVideoUI(View* page)
{
    m_vrCollectionView = makeGrid(page, QRectF(0, 0, newSCREENW, m_viewHeight), new VRFlowLayout,
                                  QStringLiteral("VRCell"), m_lists->vr.get(), &m_vrVideoHaveNotDataImg);
}

void YROiPhoneRootVC::initTuijianUI(View* page)
{
    // As with the movies, the kind is set before makeGrid starts the first recommendation request.
    m_recommendType = QStringLiteral("everyoneWatching");
    const double V = screenMetrics().byWidth(49.0, 53.0, 53.0, 53.0);
    makeLeftColumn(page, false, recommendTagBase, HomeButtons::recommendationRows(), V,
                   &YROiPhoneRootVC::commendLeftAction);
    const double LW = leftColumnWidth();
    // Never shown: the page looks the same without it.
    m_bannerView = HomeRouter::recommendationBanner(this, m_lists->recommendations.get(),
                                                    QRectF(LW, 0, 0, m_viewHeight), QStringLiteral("大片"));
    m_tuijianCollectionView = makeGrid(page, QRectF(LW, 0, newSCREENW - LW, m_viewHeight), new MovieTypeTwoFlowLayout,
                                       QStringLiteral("TuijianCell"), m_lists->recommendations.get(), &m_tuijianHaveNotDataImg);
}

void YROiPhoneRootVC::initTeHuiUI(View* page)
{
    setPatternBackground(page, Resources::image(QStringLiteral("bg_all_big.jpg")));
    // The tiles are laid out from (screen width − 90) / 2 and 40, and each tap goes to
    // teHuiAction.
    TehuiTiles::add(page, (newSCREENW - 90) / 2, 40, [this](Button* tile) { teHuiAction(tile); });
}

void YROiPhoneRootVC::commendLeftAction(Button* button)
{
    if (!button)
        return;
    HomeButtons::select(button, m_commendButton, this, recommendTagBase, true);
    // Offset 0 asks for what everyone is watching, 1 for the user's own list, and any other offset
    // for the liked list.
    const int index = tag(button) - recommendTagBase;
    m_recommendType = index == 0 ? QStringLiteral("everyoneWatching")
                      : index == 1 ? QStringLiteral("meWatching")
                                   : QStringLiteral("likeWatch");
    // The refresh reloads the first page with the new kind; without a header nothing is reloaded.
    if (RefreshHeaderView* header = m_lists->recommendations->header())
        header->beginRefreshing();
}

void YROiPhoneRootVC::movieLeftAction(Button* button)
{
    if (!button)
        return;
    HomeButtons::select(button, m_movieButton, this, movieTagBase, true);
    const int index = tag(button) - movieTagBase;
    // An offset outside 0 to 4 keeps the previous genre but still refreshes.
    if (index >= 0 && index < 5)
        m_movieType = QStringLiteral("movie%1").arg(index + 1);
    if (RefreshHeaderView* header = m_lists->movies->header())
        header->beginRefreshing();
}

void YROiPhoneRootVC::teHuiAction(Button* button)
{
    // The first tile opens the product topic page; every other tile opens the regional portal.
    const QString address = tag(button) == TehuiTiles::firstTag
                                ? AppConfig::portalBaseUrl() + QStringLiteral("/ProductTopic.action")
                                : AppConfig::regionalPortalUrl();
    HomePages::openSpecialOffer(this, address);
}

// --- VR ---

void YROiPhoneRootVC::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Only button 0 starts the player; any other button only closes the prompt.
    if (!alertView || buttonIndex != 0)
        return;
    // The prompt's tag carries the item index, set in didSelectItemAtIndexPath as vrPromptTagBase
    // + index.
    const int index = alertView->tag() - vrPromptTagBase;
    // The list may have been loaded anew, shorter, while the prompt was up.
    if (!m_lists->vr->contains(index))
        return;
    // An item without a play address passes an empty address to the player route.
    openVRPlayer(m_lists->vr->item(index).moviePlayUrl.value_or(QString()));
}

void YROiPhoneRootVC::openVRPlayer(const QString& address)
{
    HomeRouter::openVRPlayer(this, address);
}

// --- the lists ---

void YROiPhoneRootVC::initDataSource()
{
    // The strip titles and the tile backgrounds are cleared so a rebuild appends to empty lists.
    m_scrollDataSource.clear();
    m_liveBgArr.clear();
    // Only the four lists with a cache file load one; recommendations start empty.
    m_lists->series->loadCache();
    m_lists->movies->loadCache();
    m_lists->variety->loadCache();
    m_lists->vr->loadCache();
}

QString YROiPhoneRootVC::movieColumnId(const QString& movieType)
{
    // The genre-to-column mapping lives in HomeQueries; this screen supplies only the fixed id
    // that it passes in.
    return HomeQueries::movieColumnId(movieType, QStringLiteral("20160514172838"));
}

const QList<TuijianListModel>& YROiPhoneRootVC::recommendDataArr() const { return m_lists->recommendations->items(); }
const QList<TVListModel>& YROiPhoneRootVC::tvDataArr() const { return m_lists->series->items(); }
const QList<MovieListModel>& YROiPhoneRootVC::movieDataArr() const { return m_lists->movies->items(); }
const QList<TVListModel>& YROiPhoneRootVC::zongyiDataArr() const { return m_lists->variety->items(); }
const QList<MovieListModel>& YROiPhoneRootVC::vrDataArr() const { return m_lists->vr->items(); }
HomeListFeed* YROiPhoneRootVC::seriesFeed() const { return m_lists->series.get(); }
HomeListFeed* YROiPhoneRootVC::movieFeed() const { return m_lists->movies.get(); }
HomeListFeed* YROiPhoneRootVC::varietyFeed() const { return m_lists->variety.get(); }
HomeListFeed* YROiPhoneRootVC::vrFeed() const { return m_lists->vr.get(); }
HomeListFeed* YROiPhoneRootVC::recommendFeed() const { return m_lists->recommendations.get(); }
qint64 YROiPhoneRootVC::tvPageIndex() const { return m_lists->series->pageIndex(); }
qint64 YROiPhoneRootVC::moviePageIndex() const { return m_lists->movies->pageIndex(); }
qint64 YROiPhoneRootVC::zongyiPageIndex() const { return m_lists->variety->pageIndex(); }
qint64 YROiPhoneRootVC::vrPageIndex() const { return m_lists->vr->pageIndex(); }
qint64 YROiPhoneRootVC::tvDataArrCount() const { return m_lists->series->total(); }
qint64 YROiPhoneRootVC::movieDataArrCount() const { return m_lists->movies->total(); }
qint64 YROiPhoneRootVC::zongyiDataArrCount() const { return m_lists->variety->total(); }
qint64 YROiPhoneRootVC::vrDataArrCount() const { return m_lists->vr->total(); }
bool YROiPhoneRootVC::zhuijuIsLoading() const { return m_lists->series->isLoading(); }
bool YROiPhoneRootVC::movieIsLoading() const { return m_lists->movies->isLoading(); }
bool YROiPhoneRootVC::zongyiIsLoading() const { return m_lists->variety->isLoading(); }
bool YROiPhoneRootVC::vrIsLoading() const { return m_lists->vr->isLoading(); }

// Each pair maps a pull-down to the feed's first page and a pull-up to its next page.
void YROiPhoneRootVC::loadTVNewShops() { m_lists->series->loadFirstPage(); }
void YROiPhoneRootVC::loadTVMoreShops() { m_lists->series->loadNextPage(); }
void YROiPhoneRootVC::loadNewMovieShops() { m_lists->movies->loadFirstPage(); }
void YROiPhoneRootVC::loadMoreMovieShops() { m_lists->movies->loadNextPage(); }
void YROiPhoneRootVC::loadZongyiNewShops() { m_lists->variety->loadFirstPage(); }
void YROiPhoneRootVC::loadZongyiMoreShops() { m_lists->variety->loadNextPage(); }
void YROiPhoneRootVC::loadVRNewShops() { m_lists->vr->loadFirstPage(); }
void YROiPhoneRootVC::loadVRMoreShops() { m_lists->vr->loadNextPage(); }
void YROiPhoneRootVC::loadTuijianNewShops() { m_lists->recommendations->loadFirstPage(); }

void YROiPhoneRootVC::refreshViewBeginRefreshing(RefreshView* refreshView)
{
    // HomeListFeed works out which of the five feeds owns the refresh view that began and lets
    // that feed load.
    HomeListFeed::refreshViewBeganRefreshing({seriesFeed(), movieFeed(), varietyFeed(), recommendFeed(), vrFeed()},
                                             refreshView);
}

// --- collection views ---

HomeListFeed* YROiPhoneRootVC::feedOf(CollectionView* collectionView) const
{
    // A grid attached to no feed gives null, which numberOfItemsInSection turns into zero items.
    return HomeListFeed::shownIn({seriesFeed(), movieFeed(), varietyFeed(), vrFeed(), recommendFeed()}, collectionView);
}

int YROiPhoneRootVC::numberOfItemsInSection(CollectionView* collectionView, int)
{
    const HomeListFeed* feed = feedOf(collectionView);
    return feed ? int(feed->count()) : 0;
}

CollectionViewCell* YROiPhoneRootVC::cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    auto* cell = collectionView->dequeueReusableCell<TuijianCollectionViewCell>(collectionView->objectName(), path);
    const HomeListFeed* feed = feedOf(collectionView);
    if (!cell || !feed)
        return cell;
    const int index = path.item;
    QString placeholder = QStringLiteral("default_movie");
    // VR items come in blocks of six: the first two of each block get the big placeholder VR1 and
    // the rest VR3. For example, item 7 (7 % 6 = 1) gets VR1 and item 8 gets VR3.
    if (collectionView == m_vrCollectionView)
        placeholder = index % 6 < 2 ? QStringLiteral("default_Big_VR1.jpg") : QStringLiteral("default_Big_VR3.jpg");
    feed->fillCell(cell, index, placeholder);
    return cell;
}

void YROiPhoneRootVC::didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    // Without a network the message is shown and no item opens, whichever grid was tapped.
    if (NetWorkTest::GetNetWorkType() == QLatin1String("not")) {
        displayMessageWithText(networkMessage);
        return;
    }
    // Out of range, a record is empty and opens nothing.
    const int index = path.item;
    if (collectionView == m_tuijianCollectionView) {
        HomeRouter::openRecommendation(this, m_lists->recommendations->item(index), QStringLiteral("大片"));
    } else if (collectionView == m_zhuijuCollectionView) {
        HomeRouter::openSeries(this, m_lists->series->item(index).TVcid, QStringLiteral("追剧"));
    } else if (collectionView == m_zongyiCollectionView) {
        HomeRouter::openSeries(this, m_lists->variety->item(index).TVcid, QStringLiteral("综艺"));
    } else if (collectionView == m_yuanxianCollectionView) {
        const MovieListModel record = m_lists->movies->item(index);
        HomeRouter::openMovie(this, record.movieId, QStringLiteral("大片"), HomeRouter::streamAddresses(record));
    } else if (collectionView == m_vrCollectionView) {
        // An index outside the VR list shows no prompt, so the prompt's tag always names an item
        // that existed when it opened.
        if (!m_lists->vr->contains(index))
            return;
        auto* prompt = new AlertView(QStringLiteral("温馨提示"), QStringLiteral("视频搭配VR眼镜观看效果更加喔"), this,
                                     QStringLiteral("直接观看"), {QStringLiteral("去装置眼镜")});
        prompt->setTag(vrPromptTagBase + index);
        prompt->show();
    }
}

std::optional<double> YROiPhoneRootVC::minimumInteritemSpacingForCollectionView(CollectionView*)
{
    // Zero spacing both here and between lines lets posters touch; the layouts' own sizes give the
    // grid.
    return 0.0;
}

std::optional<double> YROiPhoneRootVC::minimumLineSpacingForCollectionView(CollectionView*)
{
    return 0.0;
}

std::optional<QMarginsF> YROiPhoneRootVC::insetsForCollectionView(CollectionView*)
{
    // Negative insets of 1.25 on the left, top and right push the cells slightly past the grid's
    // edges; the bottom has none.
    return QMarginsF(-1.25, -1.25, -1.25, 0);
}
