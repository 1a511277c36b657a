/*
 * The hot-clip detail page: a grid of recommended clips in the left column and, in the right
 * column, a poster, the type name, an expandable title header and a footer strip of clips others
 * are watching. viewDidLoad builds both columns, sends the detail request for the page's content
 * id and then makes the player with its title label. Each applied reply refills both lists, the
 * texts, the play address and the format. Picking any clip sends a new request for its id, so this
 * same page shows the new clip. A clip plays either in the inline player or, when it is html, in a
 * web view over the poster; starting one hides or removes the other, and each start posts a play
 * record of type "03".
 */
#include "HotSecondClassVC.h"

#include "FMGVideoPlayView.h"
#include "Json.h"
#include "NetWorkPaser.h"
#include "RightColumn.h"
#include "StreamSet.h"
#include "TuijianCollectionViewCell.h"
#include "WatchingStrip.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewFlowLayout.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "network/RemoteImageLoader.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "web/WebView.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Reuse identifier registered for the left grid in initLeftUI and dequeued in
// cellForItemAtIndexPath.
const QString kHotCell = QStringLiteral("hotCell");

} // namespace

HotSecondClassVC::HotSecondClassVC(QWidget* parent)
    : DetailPage(parent)
{
    setObjectName(QStringLiteral("HotSecondClassVC"));
}

HotSecondClassVC::~HotSecondClassVC()
{
    // The lists hold the page as their data source: they go first.
    delete m_leftCollectionView;
}

// Scale of the footer strip's tiles, one of four steps picked by screen width; tiles are 224 × 126
// times it, so 0.85 gives 190.4 × 107.1.
double HotSecondClassVC::stripScale(double screenWidth)
{
    return ScreenMetrics{screenWidth, 0}.byWidth(0.55, 0.65, 0.75, 0.85);
}

// An empty format never equals ".html", so the address alone decides then; any address ending in
// "html" goes to the web view whatever the format says.
bool HotSecondClassVC::isWebClip(const std::optional<QString>& format, const QString& address)
{
    return format == QLatin1String(".html") || address.endsWith(QLatin1String("html"));
}

void HotSecondClassVC::viewDidLoad()
{
    DetailPage::viewDidLoad();
    initBaseViewUI();
    hotSecondClassDataNetworkRequestWithContentId(contentId());

    FMGVideoPlayView* player = createPlayer();
    // Title line on the player's back view; applyReply copies the clip's name into it.
    m_episodePlayLb = new Label(QRectF(35, 10, 200, 20), player->backView());
    m_episodePlayLb->setObjectName(QStringLiteral("episodePlayLb"));
    m_episodePlayLb->setFont(Label::systemFont(14));
    m_episodePlayLb->setTextColor(Qt::white);
}

void HotSecondClassVC::initBaseViewUI()
{
    applyBackgroundPattern();
    initLeftUI();
    initRightUI();
}

void HotSecondClassVC::initLeftUI()
{
    const double L = leftViewWidth();
    // The title frame starts at the column's middle and is not centred.
    ImageView* panel = buildLeftColumn(QStringLiteral("热门"), QRectF(L / 2, 12, L / 2, 20), false);

    auto* layout = new CollectionViewFlowLayout;
    layout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Vertical);
    // Full column width less 6, at 16:9; for L = 125 a tile is 119 × 66.9.
    layout->setItemSize(QSizeF(L - 6, (L - 6) * 9 / 16));
    layout->setMinimumInteritemSpacing(3);
    layout->setMinimumLineSpacing(3);
    m_leftCollectionView = new CollectionView(layout, panel);
    m_leftCollectionView->setObjectName(QStringLiteral("leftCollectionView"));
    // Starts 92.5 from the panel's top and ends 15 above the screen's bottom.
    m_leftCollectionView->setFrame(QRectF(0, 92.5, L - 1.5, newSCREENH - 107.5));
    m_leftCollectionView->setAlwaysBounceVertical(true);
    m_leftCollectionView->setShowsHorizontalScrollIndicator(false);
    m_leftCollectionView->setShowsVerticalScrollIndicator(false);
    m_leftCollectionView->setDecelerationRate(ScrollView::DecelerationRate::Fast);
    m_leftCollectionView->registerCellClass<TuijianCollectionViewCell>(kHotCell);
    // The page answers numberOfItemsInSection, cellForItemAtIndexPath and didSelectItemAtIndexPath
    // below.
    m_leftCollectionView->setDataSource(this);
    m_leftCollectionView->setDelegate(this);
}

void HotSecondClassVC::initRightUI()
{
    const double w = rightWidth();
    const double p = posterHeight();
    ScrollView* scroll = buildPlayScrollView(160);
    // The play button's centre is half the poster height (w × 9 / 16 halved) plus 5 down.
    m_playImageBg = buildPoster(QPointF(w / 2, 5 + w * 9 / 32), [this] { hotPlayButtonAction(); });

    m_movieNameLb = new Label(QRectF(10, p + 15, 150, 20), scroll->contentView());
    m_movieNameLb->setObjectName(QStringLiteral("movieNameLb"));
    m_movieNameLb->setFont(Label::systemFont(15));
    m_movieNameLb->setTextColor(Qt::white);

    m_rightTableView = new TableView(scroll->contentView());
    m_rightTableView->setObjectName(QStringLiteral("rightTableView"));
    m_rightTableView->setFrame(QRectF(0, p + 45, w, newSCREENH));
    m_rightTableView->setBackgroundColor(QColor());
    m_rightTableView->setShowsVerticalScrollIndicator(false);
    m_rightTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    // Rows take no height, so the column shows only the header and footer that RightColumn is
    // given.
    m_rightTableView->setRowHeight(0);
    m_rightColumn = new RightColumn(scroll, m_rightTableView);

    // Header: the clip's title, expandable.
    m_headView = new View;
    m_headView->setObjectName(QStringLiteral("headView"));
    m_movieIfoLb = new Label(QRectF(10, 0, w - 70, 40), m_headView);
    m_movieIfoLb->setObjectName(QStringLiteral("movieIfoLb"));
    m_movieIfoLb->setNumberOfLines(0);
    m_movieIfoLb->setFont(Label::systemFont(13));
    m_movieIfoLb->setTextColor(Qt::white);
    m_movieIfoMoreBtn = new Button(m_headView);
    m_movieIfoMoreBtn->setObjectName(QStringLiteral("movieIfoMoreBtn"));
    m_movieIfoMoreBtn->setGeometry(QRectF(w - 55, 0, 40, 40).toRect());
    m_movieIfoMoreBtn->setImage(Resources::image(QStringLiteral("btn_gengduo")));
    m_movieIfoMoreBtn->setImage(Resources::image(QStringLiteral("btn_down")), Button::Selected);
    m_movieIfoMoreBtn->setImageEdgeInsets(QMarginsF(0, 8, 0, -8));
    m_movieIfoMoreBtn->setTapAction([this] { hotIfoMoreAction(); });
    // The header's height is the title label's bottom, 40 until hotIfoMoreAction changes it.
    m_rightColumn->setHeader(m_headView, m_movieIfoLb->frame().bottom());

    // Footer: the strip of further clips, held whole (at its largest scale the strip reaches below 140).
    const double s = stripScale(newSCREENW);
    // Height is 45 + s × 126, rounded up, but never below 140: s = 0.85 gives 153, while s = 0.75
    // gives 139.5 and so 140.
    auto* footer = new View(QRectF(0, 0, w, std::max(140.0, std::ceil(45 + s * 126))));
    footer->setObjectName(QStringLiteral("footerView"));
    auto* rule = new ImageView(QRectF(10, 0, w - 40, 1), footer);
    rule->setImage(Resources::image(QStringLiteral("icon_xian")));
    auto* heading = new Label(QRectF(10, 10, 75, 25), footer);
    heading->setFont(Label::systemFont(15));
    heading->setTextColor(Qt::white);
    heading->setText(QStringLiteral("大家都在看"));
    auto* underline = new View(QRectF(0, 24, 75, 1), heading);
    underline->setBackgroundColor(Qt::white);
    auto* more = new Button(footer);
    more->setGeometry(QRectF(w - 55, 1, 40, 40).toRect());
    more->setImage(Resources::image(QStringLiteral("btn_gengduo")));
    // Tiles s × 224 wide, placed one tile width plus 5 apart.
    m_strip = new WatchingStrip(QRectF(10, 45, w - 40, s * 126), QSizeF(s * 224, s * 126), s * 224 + 5,
                                true, footer);
    // A tapped tile loads that clip through the same request as the left grid.
    m_strip->setTileTapped([this](int index) { pick(m_watchingDataArr, index); });
    m_rightColumn->setFooter(footer);
}

// ---------------------------------------------------------------------------------------------
// Reply

void HotSecondClassVC::hotSecondClassDataNetworkRequestWithContentId(const QString& contentId)
{
    // The reply reaches applyReply only if no newer request was sent and the page has not been
    // left.
    sendDetailRequest(QStringLiteral("/hotVideoContentViewServlet"), contentId,
                      [this](const QJsonValue& reply) { applyReply(reply); });
}

void HotSecondClassVC::applyReply(const QJsonValue& reply)
{
    // An empty reply keeps everything as it was, lists included.
    if (Json::count(reply) == 0)
        return;
    m_recommendDataArr = NetWorkPaser::paseHotSecondListByDic(reply, QStringLiteral("recommendList"));
    m_leftCollectionView->reloadData();
    m_watchingDataArr = NetWorkPaser::paseHotSecondListByDic(reply, QStringLiteral("watchingList"));

    m_movieNameLb->setText(Json::string(reply, QStringLiteral("typeName")));
    m_movieIfoLb->setText(Json::string(reply, QStringLiteral("contentName")));
    // May be absent; the play record is then not sent.
    m_hotContentId = Json::text(reply, QStringLiteral("contentId"));
    m_episodePlayLb->setText(m_movieIfoLb->text());

    m_playUrl = Json::text(reply, QStringLiteral("playUrl"));
    m_playType = Json::text(reply, QStringLiteral("format"));

    // A clip on show gives way to the new one, through the same choice of player or web view.
    if (isShowingClip()) {
        if (StreamSet::isUsable(m_playUrl))
            openPlayer(*m_playUrl);
        else
            closeClip();
    }

    const auto screenshot = Json::text(reply, QStringLiteral("screenshot"));
    // A missing screenshot gives an empty URL, which leaves the default picture.
    RemoteImageLoader::setImageWithUrl(m_playImageBg, QUrl(screenshot.value_or(QString())),
                                       Resources::image(QStringLiteral("default_Big")));
    m_strip->setItems(m_watchingDataArr, [](const HotListModel& item) { return item.hotImgUrl; },
                      Resources::image(QStringLiteral("default_hot")));
}

// ---------------------------------------------------------------------------------------------
// Play

void HotSecondClassVC::hotPlayButtonAction()
{
    // Without a usable address only a message shows; nothing plays and no record is posted.
    if (!StreamSet::isUsable(m_playUrl)) {
        displayMessageWithText(QStringLiteral("播放错误"));
        return;
    }
    openPlayer(*m_playUrl);
}

void HotSecondClassVC::openPlayer(const QString& address)
{
    // A page that has been left neither plays nor records.
    if (isLeaving())
        return;
    if (isWebClip(m_playType, address))
        showWebClip(address);
    else
        showInPlayer(address);
    // Posted for both the web view and the player.
    savePlayRecordsNetworkRequestWithVideoType(QStringLiteral("03"), m_hotContentId);
}

void HotSecondClassVC::showInPlayer(const QString& address)
{
    // The web view goes first so it does not cover the player.
    removeWebClip();
    FMGVideoPlayView* player = fmVideoPlayer();
    player->setUrlString(address);
    // Frame and container are set again on every start, placing the player inline.
    player->setFrame(inlinePlayerFrame());
    player->setContrainerViewController(this);
    player->player()->play();
    // Only the first clip hides the tool bars; later clips leave them as the user has them.
    if (!m_playerShown) {
        // The bars the view shows when made go away with its first clip.
        player->showToolView(false);
        m_playerShown = true;
    }
    player->playOrPauseBtn()->setSelected(true);
    player->show();
    placePlayerInColumn();
}

bool HotSecondClassVC::isShowingClip() const
{
    const FMGVideoPlayView* player = fmVideoPlayer();
    // A clip shows when a web view exists or the player exists and is not hidden.
    return m_playWeb || (player && !player->isHidden());
}

void HotSecondClassVC::closeClip()
{
    removeWebClip();
    if (FMGVideoPlayView* player = fmVideoPlayer()) {
        stopPlayer();
        player->hide();
    }
}

void HotSecondClassVC::showWebClip(const QString& address)
{
    // The player is paused and hidden before the web view takes its place.
    if (FMGVideoPlayView* player = fmVideoPlayer(); player && !player->isHidden()) {
        stopPlayer();
        player->hide();
    }
    // Made once and reused for later web clips until removeWebClip deletes it; it covers the
    // poster's area.
    if (!m_playWeb) {
        auto* web = new WebView(QRectF(0, 0, rightWidth(), posterHeight()), playScrollView()->contentView());
        web->setObjectName(QStringLiteral("playWeb"));
        web->setPageBackgroundColor(Qt::transparent);
        web->show();
        m_playWeb = web;
    }
    // Over the poster and its play button.
    m_playWeb->raise();
    m_playWeb->loadRequest(QUrl(address));
}

WebView* HotSecondClassVC::playWeb() const
{
    return m_playWeb;
}

// Deleting when no web view exists does nothing; afterwards the pointer reads null, so
// isShowingClip no longer counts it and showWebClip makes a new one.
void HotSecondClassVC::removeWebClip()
{
    // The page of the clip ends with its view, sound and scripts included.
    delete m_playWeb.data();
}

void HotSecondClassVC::willLeave()
{
    // Runs before DetailPage stops the player, so no web page keeps playing after the page is
    // left.
    removeWebClip();
}

// ---------------------------------------------------------------------------------------------
// Title and picks

void HotSecondClassVC::hotIfoMoreAction()
{
    // The button's selected state is the expanded state; the toggle comes first so the height
    // below follows the new state.
    m_movieIfoMoreBtn->setSelected(!m_movieIfoMoreBtn->isSelected());
    const double w = rightWidth();
    double height = 40;
    if (m_movieIfoMoreBtn->isSelected()) {
        const double h = textHeight(m_movieIfoLb->text(), 13, w - 70);
        // Expanded height is the text's height plus 10, never below 40: h = 52 gives 62, h = 30
        // stays 40.
        height = h > 40 ? h + 10 : 40;
    }
    m_movieIfoLb->setFrame(QRectF(10, 0, w - 70, height));
    // Giving the header its new bottom lets the column lay out again.
    m_rightColumn->setHeader(m_headView, m_movieIfoLb->frame().bottom());
}

void HotSecondClassVC::pick(const QList<HotListModel>& list, int index)
{
    // Indexes outside the list and clips without an id are ignored; any reply to an older request
    // is dropped once this one is sent.
    if (index < 0 || index >= list.size())
        return;
    const auto id = list.at(index).hotContentId;
    if (!id || id->isEmpty())
        return;
    hotSecondClassDataNetworkRequestWithContentId(*id);
}

int HotSecondClassVC::numberOfItemsInSection(CollectionView*, int)
{
    // The grid shows one item per recommended clip.
    return int(m_recommendDataArr.size());
}

CollectionViewCell* HotSecondClassVC::cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    auto* cell = collectionView->dequeueReusableCell<TuijianCollectionViewCell>(kHotCell, path);
    // A null cell, or an index past the list, comes back without being filled.
    if (!cell || path.item < 0 || path.item >= m_recommendDataArr.size())
        return cell;
    const HotListModel& item = m_recommendDataArr.at(path.item);
    RemoteImageLoader::setImageWithUrl(cell->movieImg(), QUrl(item.hotImgUrl.value_or(QString())),
                                       Resources::image(QStringLiteral("default_hot")));
    cell->movieName()->setText(item.hotContentName.value_or(QString()));
    return cell;
}

void HotSecondClassVC::didSelectItemAtIndexPath(CollectionView*, const IndexPath& path)
{
    // Choosing a grid item loads that clip into this page.
    pick(m_recommendDataArr, path.item);
}
