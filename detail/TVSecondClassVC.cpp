/*
 * Drives the series detail page: a recommend list on the left, and on the right a scrolling
 * column. The column holds the poster, name line, quality button and a row-less table, whose
 * header has the episode grid and texts and whose footer has the watching strip. viewDidLoad
 * builds the views and sends the request; applyReply and applyEpisodes fill them and hand the
 * player one address per episode. Grid picks, full-screen lists, quality lists and the player's
 * advance all update shared state: m_secondPath (episode), m_firstPath (quality row),
 * m_firstPlayUrl (what the play button plays) and m_isPlaying. The countdown runs between the
 * first play tap and playing.
 */
#include "TVSecondClassVC.h"

#include "FMGVideoPlayView.h"
#include "HotSecondClassCell.h"
#include "JYMaskView.h"
#include "Json.h"
#include "NetWorkPaser.h"
#include "PlayCountdown.h"
#include "RightColumn.h"
#include "StreamSet.h"
#include "TVSecondClassLeftCell.h"
#include "WatchingStrip.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "network/RemoteImageLoader.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"

#include <QUrl>

#include <algorithm>

namespace {

// Reuse identifiers, a distinct one for each kind of row the lists build.
const QString kRecommendRow = QStringLiteral("lnksdjqfesdddddwdddlkj");
const QString kQualityRow = QStringLiteral("lnksdjsdd2ddlkj");
const QString kFullScreenQualityRow = QStringLiteral("lnksdjsdd22232ddlkj");
const QString kEpisodeRow = QStringLiteral("lnksdjsdd23323ddlkj");
// Grid button k carries tag 1000 + k: episodeButton finds it by that tag and palyAction gets k
// back by subtracting. 2000 and 2001 tell the full-screen episode and quality buttons apart in
// episodePlayAction.
constexpr int kGridTag = 1000;
constexpr int kEpisodesButtonTag = 2000;
constexpr int kQualitiesButtonTag = 2001;

void takesTouches(QWidget* widget, bool takes)
{
    // Mouse transparency is the inverse of taking touches: takes = false lets clicks pass through
    // the widget.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
}

// A text that is null, absent or empty is missing: nothing.
std::optional<QString> present(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

TVSecondClassVC::TVSecondClassVC(QWidget* parent)
    : DetailPage(parent)
    , m_countdown(new PlayCountdown(this))
{
    setObjectName(QStringLiteral("TVSecondClassVC"));
}

TVSecondClassVC::~TVSecondClassVC()
{
    // The lists hold the page as their data source: they go first.
    delete m_leftTableView;
    delete m_screenSelectTableView;
    // These QPointers read null if the list already went with a parent, and deleting null does
    // nothing.
    delete m_episodePlayNoTableView.data();
    delete m_episodePlayTypeTableView.data();
}

void TVSecondClassVC::setBackTpye(const QString& backTpye)
{
    // Read only by initLeftUI, so a value takes effect only when set before viewDidLoad runs.
    m_backTpye = backTpye;
}

double TVSecondClassVC::stripScale(double screenWidth)
{
    // One of four factors, picked by the width class. It sizes the watching strip: with 0.6 a tile
    // is 90 × 126.9, tiles sit 95 apart, and the footer is 55 + 126.9 = 181.9 high.
    return ScreenMetrics{screenWidth, 0}.byWidth(0.5, 0.6, 0.7, 0.8);
}

int TVSecondClassVC::episodesPerRow(double screenWidth)
{
    // Sets both the grid's column count and when the more button shows: with 7 per row, 8 episodes
    // make it visible.
    switch (ScreenMetrics::widthClassOf(screenWidth)) {
    case WidthClass::W480:
        return 6;
    case WidthClass::W667:
        return 9;
    case WidthClass::W736:
        return 10;
    default:
        return 7;
    }
}

int TVSecondClassVC::visibleEpisodeRows(double screenWidth)
{
    // Caps the full-screen episode list: on a W667 screen with 20 episodes it is 35 × 8 = 280
    // high.
    switch (ScreenMetrics::widthClassOf(screenWidth)) {
    case WidthClass::W667:
        return 8;
    case WidthClass::W736:
        return 9;
    default:
        return 6;
    }
}

QString TVSecondClassVC::episodeButtonTitle(const std::optional<QString>& episodenum, int k)
{
    // episodenum is read as an integer. Only 1 to 199 keeps its own text; absent, 0 or 250 fall
    // back to the position, so k = 4 shows "5".
    const int number = episodenum ? Json::intValue(QJsonValue(*episodenum)) : 0;
    if (number >= 1 && number <= 199)
        return *episodenum;
    return QString::number(k + 1);
}

QString TVSecondClassVC::selectPlayUrlWithNetworkByData(const TVPlayUrlModel& episode)
{
    // Empty when the network type has no order or none of its qualities is present.
    return StreamSet::fromEpisode(episode).chooseForNetwork(networkType());
}

QString TVSecondClassVC::selectPlayByData(const TVPlayUrlModel& episode, const QString& label)
{
    // Unlike the network choice, this follows the picked label's fallback order, and only an
    // excerpt of the address is logged.
    const QString address = StreamSet::fromEpisode(episode).addressForLabelWithFallback(label);
    yLog() << "-------播放源：" << Log::excerpt(address);
    return address;
}

void TVSecondClassVC::viewDidLoad()
{
    DetailPage::viewDidLoad();
    // The views come first because the reply handlers write into them.
    initBaseViewUI();
    // A network type of "not" shows the failure state instead of sending the request.
    if (networkType() == QLatin1String("not"))
        showRequestFailure();
    else
        tvSecondClassDataNetworkRequestWithContentId(contentId());
    // applyEpisodes also writes to the player and its title label, which are made here.
    initPlayerUI();
}

void TVSecondClassVC::initBaseViewUI()
{
    applyBackgroundPattern();
    initLeftUI();
    initRightUI();
}

void TVSecondClassVC::initLeftUI()
{
    const double L = leftViewWidth();
    ImageView* panel = buildLeftColumn(m_backTpye, QRectF(L / 2, 12, L / 2, 20), false);
    m_leftTableView = new TableView(panel);
    m_leftTableView->setObjectName(QStringLiteral("leftTableView"));
    // The list starts 89 points down and ends 10 above the screen's bottom.
    m_leftTableView->setFrame(QRectF(0, 89, L - 1.5, newSCREENH - 99));
    // E.g. L = 153 gives 141.5 / 0.71 ≈ 199.3 points per row.
    m_leftTableView->setRowHeight((L - 11.5) / 0.71);
    m_leftTableView->setBackgroundColor(QColor());
    m_leftTableView->setShowsVerticalScrollIndicator(false);
    m_leftTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_leftTableView->setDataSource(this);
    m_leftTableView->setDelegate(this);
}

void TVSecondClassVC::initRightUI()
{
    const double w = rightWidth();
    const double p = posterHeight();
    ScrollView* scroll = buildPlayScrollView(280);
    QWidget* content = scroll->contentView();
    m_playImageBg = buildPoster(QPointF(w / 2, p / 2 + 5), [this] { playButtonAction(); }, &m_playButton);

    m_movieNameLb = new Label(QRectF(10, p + 15, w - 100, 20), content);
    m_movieNameLb->setObjectName(QStringLiteral("movieNameLb"));
    m_movieNameLb->setFont(Label::systemFont(15));
    m_movieNameLb->setTextColor(Qt::white);

    m_screenSelectBtn = new Button(content);
    m_screenSelectBtn->setObjectName(QStringLiteral("screenSelectBtn"));
    m_screenSelectBtn->setGeometry(QRectF(w - 70, p + 10, 60, 30).toRect());
    m_screenSelectBtn->setTitle(QStringLiteral("高清"));
    m_screenSelectBtn->setTitleColor(Qt::white);
    m_screenSelectBtn->setTapAction([this] { screenSelectAction(); });
    // The quality button ignores taps until the play button or a grid pick turns it on.
    takesTouches(m_screenSelectBtn, false);
    m_screenSelectTableView = makeSelectionList(content, QRectF(w - 70, p + 5, 60, 0),
                                                QStringLiteral("screenSelectTableView"));

    m_rightTableView = new TableView(content);
    m_rightTableView->setObjectName(QStringLiteral("rightTableView"));
    m_rightTableView->setFrame(QRectF(0, p + 45, w, newSCREENH + 240 - p));
    m_rightTableView->setBackgroundColor(QColor());
    m_rightTableView->setShowsVerticalScrollIndicator(false);
    m_rightTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    // The table has no rows; its header and footer set its height through RightColumn.
    m_rightTableView->setRowHeight(0);
    // Made after the table has its frame, because RightColumn keeps the table's and the column's
    // first heights as their least heights.
    m_rightColumn = new RightColumn(scroll, m_rightTableView);

    // Header: the episode grid, the type and the description.
    m_headView = new View;
    m_headView->setObjectName(QStringLiteral("headView"));
    const auto moreButton = [&](const QRectF& frame, const char* name, std::function<void()> action) {
        auto* button = new Button(m_headView);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(frame.toRect());
        button->setImage(Resources::image(QStringLiteral("btn_gengduo")));
        // The selected image marks the expanded state; the more actions toggle selection to expand
        // and collapse.
        button->setImage(Resources::image(QStringLiteral("btn_down")), Button::Selected);
        button->setImageEdgeInsets(QMarginsF(0, 4, 0, -4));
        button->setTapAction(std::move(action));
        return button;
    };
    m_moreEpisodeBtn = moreButton(QRectF(w - 50, 15, 40, 40), "moreEpisodeBtn", [this] { EpisodeMoreAction(); });
    auto* heading = new Label(QRectF(10, 5, 150, 20), m_headView);
    heading->setFont(Label::systemFont(16));
    heading->setTextColor(Qt::white);
    heading->setText(QStringLiteral("剧集"));
    m_episodeScrollView = new ScrollView(m_headView);
    m_episodeScrollView->setObjectName(QStringLiteral("episodeScrollView"));
    m_episodeScrollView->setFrame(QRectF(10, 30, w - 65, 30));
    m_episodeScrollView->setBounces(false);
    m_episodeScrollView->setShowsHorizontalScrollIndicator(false);
    m_episodeScrollView->setShowsVerticalScrollIndicator(false);
    // The grid never scrolls; layoutHead grows its frame to show more rows.
    m_episodeScrollView->setScrollEnabled(false);
    m_movieVideoTypeLb = new Label(QRectF(10, 65, w - 65, 20), m_headView);
    m_movieVideoTypeLb->setObjectName(QStringLiteral("movieVideoTypeLb"));
    m_movieVideoTypeLb->setFont(Label::systemFont(14));
    m_movieVideoTypeLb->setTextColor(Qt::white);
    // Unlimited lines, so TVIfoMoreAction can grow the label past its base 40.
    m_movieIfoLb = new Label(QRectF(10, 90, w - 65, 40), m_headView);
    m_movieIfoLb->setObjectName(QStringLiteral("movieIfoLb"));
    m_movieIfoLb->setNumberOfLines(0);
    m_movieIfoLb->setFont(Label::systemFont(13));
    m_movieIfoLb->setTextColor(Qt::white);
    m_movieIfoMoreBtn = moreButton(QRectF(w - 50, 90, 40, 40), "movieIfoMoreBtn", [this] { TVIfoMoreAction(); });

    // Footer: the strip of further programmes.
    const double s = stripScale(newSCREENW);
    auto* footer = new View(QRectF(0, 0, w, 55 + 211.5 * s));
    footer->setObjectName(QStringLiteral("footerView"));
    auto* rule = new ImageView(QRectF(10, 0, w - 35, 1), footer);
    rule->setImage(Resources::image(QStringLiteral("icon_xian")));
    auto* stripHeading = new Label(QRectF(10, 10, 75, 25), footer);
    stripHeading->setFont(Label::systemFont(15));
    stripHeading->setTextColor(Qt::white);
    stripHeading->setText(QStringLiteral("大家都在看"));
    auto* underline = new View(QRectF(0, 24, 75, 1), stripHeading);
    underline->setBackgroundColor(Qt::white);
    m_strip = new WatchingStrip(QRectF(10, 45, w - 35, 211.5 * s), QSizeF(150 * s, 211.5 * s), 150 * s + 5,
                                false, footer);
    // A tile tap loads that programme through pick, like a recommend row.
    m_strip->setTileTapped([this](int index) { pick(m_watchingDataArr, index); });
    // The footer goes in before placeHead, so the header's fit sees both. The first header is 130
    // high (description at 90, 40 tall).
    m_rightColumn->setFooter(footer);
    placeHead();
}

void TVSecondClassVC::initPlayerUI()
{
    const double W = newSCREENW;
    FMGVideoPlayView* player = createPlayer();
    player->setFrame(inlinePlayerFrame());
    player->showToolView(false);

    m_episodePlayLb = new Label(QRectF(35, 10, W * 0.65, 20), player->backView());
    m_episodePlayLb->setObjectName(QStringLiteral("episodePlayLb"));
    m_episodePlayLb->setFont(Label::systemFont(14));
    m_episodePlayLb->setTextColor(Qt::white);

    JYMaskView* mask = makeBlackView();
    m_episodePlayNoBtn = makeOverlayButton(QRectF(W - 130, 0, 50, 40), QStringLiteral("剧集"), kEpisodesButtonTag);
    m_episodePlayNoBtn->setObjectName(QStringLiteral("episodePlayNoBtn"));
    m_episodePlayNoBtn->setTapAction([this] { episodePlayAction(m_episodePlayNoBtn); });
    m_episodePlayTypeBtn = makeOverlayButton(QRectF(W - 70, 0, 50, 40), QStringLiteral("高清"), kQualitiesButtonTag);
    m_episodePlayTypeBtn->setObjectName(QStringLiteral("episodePlayTypeBtn"));
    m_episodePlayTypeBtn->setTapAction([this] { episodePlayAction(m_episodePlayTypeBtn); });
    // Both full-screen lists sit on the mask; showList later gives them their real frames.
    m_episodePlayNoTableView = makeSelectionList(mask, QRectF(W - 160, 45, 70, 35),
                                                 QStringLiteral("episodePlayNoTableView"));
    m_episodePlayTypeTableView = makeSelectionList(mask, QRectF(W - 90, 45, 70, 35),
                                                   QStringLiteral("episodePlayTypeTableView"));
}

TableView* TVSecondClassVC::episodePlayNoTableView() const
{
    return m_episodePlayNoTableView;
}

TableView* TVSecondClassVC::episodePlayTypeTableView() const
{
    return m_episodePlayTypeTableView;
}

// ---------------------------------------------------------------------------------------------
// Reply

void TVSecondClassVC::tvSecondClassDataNetworkRequestWithContentId(const QString& contentId)
{
    sendDetailRequest(QStringLiteral("/seriesView"), contentId,
                      [this](const QJsonValue& reply) { applyReply(reply); });
}

void TVSecondClassVC::applyReply(const QJsonValue& reply)
{
    // An empty reply leaves the page, its episodes included, as it is.
    if (Json::count(reply) == 0)
        return;
    const double w = rightWidth();

    const QList<HotListModel> recommend = NetWorkPaser::paseHotSecondListByDic(reply, QStringLiteral("recommendList"));
    // Each list is replaced only when the reply has entries, so a reply without one keeps the
    // previous programme's recommendations or strip.
    if (!recommend.isEmpty()) {
        m_recommendDataArr = recommend;
        m_leftTableView->reloadData();
    }
    const QList<HotListModel> watching = NetWorkPaser::paseHotSecondListByDic(reply, QStringLiteral("watchingList"));
    if (!watching.isEmpty()) {
        m_watchingDataArr = watching;
        m_strip->setItems(m_watchingDataArr,
                          [](const HotListModel& item) {
                              // The tile image falls back to the screenshot when hotImgUrl is null
                              // or empty.
                              return present(item.hotImgUrl) ? item.hotImgUrl : item.hotScreenShotUrl;
                          },
                          Resources::image(QStringLiteral("default_movie")));
    }

    const QJsonValue series = Json::value(reply, QStringLiteral("seriesData"));
    // Without a seriesData object, the name, type, description and poster keep their previous
    // content.
    if (Json::count(series) > 0 && series.isObject()) {
        m_movieNameLb->setText(Json::string(series, QStringLiteral("contentName")));
        const QString type = Json::string(series, QStringLiteral("type"));
        m_movieVideoTypeLb->setText(type.isEmpty() ? QStringLiteral("类型：无数据") : QStringLiteral("类型：%1").arg(type));
        const QString description = Json::string(series, QStringLiteral("description"));
        m_movieIfoLb->setText(description.isEmpty() ? QStringLiteral("简介：无数据")
                                                    : QStringLiteral("简介：%1").arg(description));
        const auto shot = present(Json::text(series, QStringLiteral("screenShotUrl")));
        // The screenshot is preferred. With neither, an empty URL goes to the loader along with
        // the default image.
        const auto image = shot ? shot : present(Json::text(series, QStringLiteral("imgUrl")));
        RemoteImageLoader::setImageWithUrl(m_playImageBg, QUrl(image.value_or(QString())),
                                           Resources::image(QStringLiteral("default_Big")));
        // The more button shows only when the description, at 13 points across w − 65, needs more
        // than the label's base 40.
        m_movieIfoMoreBtn->setVisible(textHeight(m_movieIfoLb->text(), 13, w - 65) > 40);
    }
    // Episodes are applied on every non-empty reply, even one without seriesData.
    applyEpisodes(reply);
}

void TVSecondClassVC::applyEpisodes(const QJsonValue& reply)
{
    const QList<TVPlayUrlModel> episodes = NetWorkPaser::paseTVPlayUrlListByDic(reply);
    if (episodes.isEmpty()) {
        forgetEpisodes();
        m_moreEpisodeBtn->hide();
        return;
    }
    m_episodeDataArr = episodes;
    // The head collapses to one row before the grid is rebuilt for the new count.
    refreshHeadView();
    addEpisodeBtnToScrollView(int(episodes.size()));

    m_secondPath = 0;
    QStringList addresses;
    for (const TVPlayUrlModel& episode : m_episodeDataArr)
        addresses.append(selectPlayUrlWithNetworkByData(episode));
    FMGVideoPlayView* player = fmVideoPlayer();
    // Each episode gets its network-type address, empty ones included, so list positions match
    // episode indexes.
    player->initPlayUrlWith(addresses, 0);
    const TVPlayUrlModel& first = m_episodeDataArr.first();
    m_episodePlayLb->setText(first.epsiodesOrder.value_or(QString()));
    // May be empty; playButtonAction and the branches below check for that.
    m_firstPlayUrl = addresses.first();

    // Playing page: the first episode plays at once and its grid button is marked. Counting down:
    // the player takes the new address, so the countdown ends on it. Idle: nothing plays until the
    // play button.
    if (m_isPlaying) {
        if (m_firstPlayUrl->isEmpty()) {
            displayMessageWithText(QStringLiteral("播放地址错误"));
        } else {
            player->setUrlString(*m_firstPlayUrl);
            player->player()->play();
            player->playOrPauseBtn()->setSelected(true);
            m_movieNameLb->setText(first.epsiodesOrder.value_or(QString()));
            markGridButton(0, false);
        }
    } else if (m_countdown->isRunning()) {
        // The countdown ends on the programme shown now, or not at all when it has no address.
        if (m_firstPlayUrl->isEmpty()) {
            // stop drops the finish call, so openPlayer and the play record never run for a
            // programme with no address.
            m_countdown->stop();
            displayMessageWithText(QStringLiteral("播放地址错误"));
        } else {
            player->setUrlString(*m_firstPlayUrl);
        }
    }
    // The column returns to its top for the new programme.
    playScrollView()->setContentOffset(QPointF(0, 0));

    // An empty first address matches no quality, so no title is passed, and the quality titles
    // stay as they were unless only fluent is present.
    const auto current = StreamSet::fromEpisode(first).qualityOf(*m_firstPlayUrl);
    buildQualityList(first, current ? std::optional<QString>(StreamSet::label(*current)) : std::nullopt, true);
    m_moreEpisodeBtn->setVisible(m_episodeDataArr.size() > episodesPerRow(newSCREENW));
}

void TVSecondClassVC::forgetEpisodes()
{
    // A programme without episodes keeps nothing of the one before it: no grid button, address,
    // current episode or quality to tap, play or record under its name.
    m_episodeDataArr.clear();
    m_episodePlayNoDataArr.clear();
    m_episodePlayNoTableView->reloadData();
    m_secondPath = 0;
    m_firstPlayUrl.reset();
    m_episodePlayLb->setText(QString());
    refreshHeadView();
    addEpisodeBtnToScrollView(0);
    m_screenSelectDataArr.clear();
    m_firstPath = 0;
    m_screenSelectTableView->reloadData();
    m_screenSelectTableView->hide();
    m_screenSelectBtn->setSelected(false);

    // Nothing to play: a playing page (paused by the pick) and a countdown say so, and the player
    // gives up the programme before, which its own play button would otherwise resume under this
    // programme's name.
    if (!m_isPlaying && !m_countdown->isRunning())
        return;
    m_countdown->stop();
    if (FMGVideoPlayView* player = fmVideoPlayer())
        player->forgetStream();
    displayMessageWithText(QStringLiteral("播放地址错误"));
}

// ---------------------------------------------------------------------------------------------
// Grid and header

void TVSecondClassVC::addEpisodeBtnToScrollView(int count)
{
    QWidget* content = m_episodeScrollView->contentView();
    // Old buttons are deleted first, so the tags 1000 + k point to the new grid only.
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    const int n = episodesPerRow(newSCREENW);
    m_episodeCount = count;
    // Integer division: 16 episodes at 7 per row give a content height of 50 × 2 = 100.
    m_episodeScrollView->setContentSize(QSizeF(0, 50.0 * (count / n)));
    for (int k = 0; k < count; ++k) {
        auto* button = new Button(content);
        button->setObjectName(QStringLiteral("episodeButton%1").arg(k));
        // Column k % n, row k / n: with 7 per row, k = 9 lands at (100, 30), 45 × 25.
        button->setGeometry(QRectF(50.0 * (k % n), 30.0 * (k / n), 45, 25).toRect());
        ::setTag(button, kGridTag + k);
        button->setTitle(episodeButtonTitle(m_episodeDataArr.value(k).episodenum, k));
        button->setTitleFont(Label::systemFont(15));
        button->setTitleColor(Qt::white);
        button->setTitleColor(QColor(0, 158, 237), Button::Selected);
        button->setBackgroundImage(Resources::image(QStringLiteral("btn_juji")));
        button->setBackgroundImage(Resources::image(QStringLiteral("btn_juji_select")), Button::Selected);
        // The tap passes the button itself; palyAction reads k back from its tag.
        button->setTapAction([this, button] { palyAction(button); });
        button->show();
    }
}

Button* TVSecondClassVC::episodeButton(int k) const
{
    // Looks the button up by tag in the grid's content; markGridButton allows for a null answer.
    return qobject_cast<Button*>(viewWithTag(m_episodeScrollView->contentView(), kGridTag + k));
}

void TVSecondClassVC::layoutHead(double gridHeight)
{
    const double w = rightWidth();
    // Stacks grid, type and description 5 points apart and resets the description to 40 high. E.g.
    // a 90-point grid: grid 30–120, type 125–145, description 150–190, header 190.
    m_episodeScrollView->setFrame(QRectF(10, 30, w - 65, gridHeight));
    m_movieVideoTypeLb->setFrame(QRectF(10, m_episodeScrollView->frame().bottom() + 5, w - 65, 20));
    m_movieIfoLb->setFrame(QRectF(10, m_movieVideoTypeLb->frame().bottom() + 5, w - 65, 40));
    m_movieIfoMoreBtn->setGeometry(QRectF(w - 50, m_movieIfoLb->frame().top(), 40, 40).toRect());
    placeHead();
}

void TVSecondClassVC::placeHead()
{
    // The header ends at the description's bottom; setHeader makes RightColumn refit the table and
    // the column.
    m_rightColumn->setHeader(m_headView, m_movieIfoLb->frame().bottom());
}

void TVSecondClassVC::EpisodeMoreAction()
{
    m_moreEpisodeBtn->setSelected(!m_moreEpisodeBtn->isSelected());
    const int n = episodesPerRow(newSCREENW);
    // Rows round up: 16 episodes at 7 per row make 3 rows, so the expanded grid is 90 high;
    // collapsed, it shows one 30-point row.
    const int rows = m_episodeCount / n + (m_episodeCount % n != 0 ? 1 : 0);
    layoutHead(m_moreEpisodeBtn->isSelected() ? 30.0 * rows : 30.0);
}

void TVSecondClassVC::refreshHeadView()
{
    // Both expansions collapse, so each call leaves one grid row and a 40-point description.
    m_moreEpisodeBtn->setSelected(false);
    m_movieIfoMoreBtn->setSelected(false);
    layoutHead(30);
}

void TVSecondClassVC::TVIfoMoreAction()
{
    m_movieIfoMoreBtn->setSelected(!m_movieIfoMoreBtn->isSelected());
    const double w = rightWidth();
    double height = 40;
    if (m_movieIfoMoreBtn->isSelected()) {
        const double h = textHeight(m_movieIfoLb->text(), 13, w - 65);
        // The expanded height is the text's height plus 10 when it needs more than 40: a 73-point
        // text gives 83.
        height = h > 40 ? h + 10 : 40;
    }
    // Only the description moves, so the grid keeps its current expansion.
    m_movieIfoLb->setFrame(QRectF(10, m_movieVideoTypeLb->frame().bottom() + 5, w - 65, height));
    placeHead();
}

void TVSecondClassVC::markGridButton(int k, bool fromOverlay)
{
    Button* button = episodeButton(k);
    // Grid picks keep their button in m_episodeSelectKeepBtn; overlay picks and player advances
    // keep theirs in m_episodeSelectKeepBtn2. The other holder's button is cleared, then this
    // holder's previous one, so afterwards only button is selected of the two. The holders read
    // null once a rebuilt grid has deleted their buttons.
    QPointer<Button>& mine = fromOverlay ? m_episodeSelectKeepBtn2 : m_episodeSelectKeepBtn;
    QPointer<Button>& other = fromOverlay ? m_episodeSelectKeepBtn : m_episodeSelectKeepBtn2;
    if (other)
        other->setSelected(false);
    if (mine && mine != button)
        mine->setSelected(false);
    mine = button;
    if (button)
        button->setSelected(true);
}

// ---------------------------------------------------------------------------------------------
// Qualities

QString TVSecondClassVC::qualityRowTitle(const QString& label) const
{
    // A lone fluent address is offered as high definition.
    if (m_screenSelectDataArr.size() == 1 && m_screenSelectDataArr.first() == StreamSet::label(StreamSet::Quality::Fluent))
        return StreamSet::label(StreamSet::Quality::High);
    return label;
}

void TVSecondClassVC::buildQualityList(const TVPlayUrlModel& episode, const std::optional<QString>& currentLabel,
                                       bool retitle)
{
    const StreamSet streams = StreamSet::fromEpisode(episode);
    QList<StreamSet::Quality> present = streams.qualities();
    std::optional<StreamSet::Quality> current;
    if (currentLabel)
        current = StreamSet::qualityOfLabel(*currentLabel);
    QString title = currentLabel.value_or(QString());
    // A lone fluent address is offered as high definition. The titles are forced to 高清 and current
    // becomes high, which is not present, so the list keeps its single 流畅 entry and
    // qualityRowTitle shows it as 高清.
    if (present == QList<StreamSet::Quality>{StreamSet::Quality::Fluent}) {
        title = StreamSet::label(StreamSet::Quality::High);
        current = StreamSet::Quality::High;
        retitle = true;
    }
    // An empty title (no current label) leaves both buttons' titles unchanged.
    if (retitle && !title.isEmpty())
        setQualityTitles(title);
    m_screenSelectDataArr = streams.labelsWithCurrentFirst(current);
    // The current quality, when present, is now row 0, and the selection goes back to it.
    m_firstPath = 0;
    m_screenSelectTableView->reloadData();
}

void TVSecondClassVC::setQualityTitles(const QString& label)
{
    m_screenSelectBtn->setTitle(label);
    m_episodePlayTypeBtn->setTitle(label);
}

void TVSecondClassVC::screenSelectAction()
{
    m_screenSelectBtn->setSelected(!m_screenSelectBtn->isSelected());
    if (!m_screenSelectBtn->isSelected()) {
        m_screenSelectTableView->hide();
        return;
    }
    // The list opens over the button, with one row per label and m_firstPath selected.
    openListAbove(m_screenSelectTableView, m_screenSelectBtn->geometry(), int(m_screenSelectDataArr.size()),
                  m_firstPath);
}

void TVSecondClassVC::pickQuality(int row)
{
    if (row < 0 || row >= m_screenSelectDataArr.size())
        return;
    FMGVideoPlayView* player = fmVideoPlayer();
    // The player pauses before the switch; with no address for the label it stays paused.
    player->player()->pause();
    const QString label = m_screenSelectDataArr.at(row);
    m_firstPath = row;
    setQualityTitles(label);
    if (hasEpisode(m_secondPath)) {
        // The current episode needs this exact quality: there is no fallback here, unlike the
        // address list below.
        const auto address = StreamSet::fromEpisode(m_episodeDataArr.at(m_secondPath))
                                 .address(StreamSet::qualityOfLabel(label));
        if (!address) {
            displayMessageWithText(QStringLiteral("播放地址错误"));
        } else {
            // Before the first play the pick waits for the play button (or the countdown).
            m_firstPlayUrl = *address;
            // While playing or counting down, the player loads the new stream; only a playing page
            // resumes at once.
            if (m_isPlaying || m_countdown->isRunning())
                loadQuality(*address, StreamSet::fromEpisode(m_episodeDataArr.at(m_secondPath)));
            if (m_isPlaying)
                player->player()->play();
        }
    }
    // Every episode is re-resolved in this label's fallback order, so the automatic advance keeps
    // the picked quality where it can. Positions stay those of the episodes, and the current index
    // is kept.
    QStringList addresses;
    for (const TVPlayUrlModel& episode : m_episodeDataArr)
        addresses.append(selectPlayByData(episode, label));
    player->initPlayUrlWith(addresses, m_secondPath);
}

// ---------------------------------------------------------------------------------------------
// Play

void TVSecondClassVC::playButtonAction()
{
    // A second tap during the countdown or while playing does nothing.
    if (m_countdown->isRunning() || m_isPlaying)
        return;
    if (!m_firstPlayUrl || m_firstPlayUrl->isEmpty()) {
        displayMessageWithText(QStringLiteral("播放地址错误"));
    } else {
        takesTouches(m_screenSelectBtn, true);
        FMGVideoPlayView* player = fmVideoPlayer();
        player->setUrlString(*m_firstPlayUrl);
        // The episode picked last plays; the automatic advance goes on after it.
        player->initPlayUrlWith({}, m_secondPath);
        // The player holds the stream paused behind the countdown picture.
        player->player()->pause();
        placePlayerInColumn();
        // The finish call reads m_firstPlayUrl and m_secondPath when it runs, so picks made during
        // the countdown decide what opens and which episode is recorded.
        m_countdown->start(playScrollView()->contentView(), inlinePlayerFrame(), [this] {
            openPlayer(m_firstPlayUrl.value_or(QString()));
            if (hasEpisode(m_secondPath))
                savePlayRecordsNetworkRequestWithVideoType(QStringLiteral("01"), m_episodeDataArr.at(m_secondPath).cid);
        });
    }
    // The grid marks the current episode even when there was no address.
    markGridButton(m_secondPath, false);
}

void TVSecondClassVC::openPlayer(const QString& url)
{
    // A leaving page does not start playing, and m_isPlaying stays false.
    if (isLeaving())
        return;
    // url only reaches the log; the player already holds the stream, set before the call.
    yLog() << "--------url:" << Log::excerpt(url);
    m_isPlaying = true;
    FMGVideoPlayView* player = fmVideoPlayer();
    placePlayerInColumn();
    player->player()->play();
    player->show();
    player->playOrPauseBtn()->setSelected(true);
}

void TVSecondClassVC::palyAction(Button* sender)
{
    if (!sender)
        return;
    takesTouches(m_screenSelectBtn, true);
    const int k = ::tag(sender) - kGridTag;
    markGridButton(k, false);
    if (hasEpisode(k)) {
        const TVPlayUrlModel& episode = m_episodeDataArr.at(k);
        showEpisodeTitle(episode);
        // The network-type address is chosen, not the current quality; the quality list below is
        // rebuilt to match it.
        const QString address = selectPlayUrlWithNetworkByData(episode);
        // The play button plays the episode picked last.
        m_firstPlayUrl = address;
        if (address.isEmpty()) {
            displayMessageWithText(QStringLiteral("播放地址错误"));
        } else if (m_isPlaying || m_countdown->isRunning()) {
            FMGVideoPlayView* player = fmVideoPlayer();
            player->setUrlString(address);
            player->initPlayUrlWith({}, k);
        }
        // The quality titles name the address the episode plays.
        const auto current = StreamSet::fromEpisode(episode).qualityOf(address);
        buildQualityList(episode, current ? std::optional<QString>(StreamSet::label(*current)) : std::nullopt, true);
    }
    m_secondPath = k;
}

void TVSecondClassVC::videoplayViewPlayNo(qint64 playNo)
{
    yLog() << "==========:" << playNo;
    if (!hasEpisode(int(playNo)))
        return;
    const int i = int(playNo);
    showEpisodeTitle(m_episodeDataArr.at(i));
    m_secondPath = i;
    // Marked as an overlay pick, which clears the grid pick's highlight; the head then collapses
    // to one row.
    markGridButton(i, true);
    refreshHeadView();
}

void TVSecondClassVC::showEpisodeTitle(const TVPlayUrlModel& episode)
{
    // Once an episode is chosen (picked, or reached by the automatic advance) the name line and
    // the full-screen title both name it.
    const QString title = episode.epsiodesOrder.value_or(QString());
    m_episodePlayLb->setText(title);
    m_movieNameLb->setText(title);
}

void TVSecondClassVC::willLeave()
{
    // stop drops the finish call, so no openPlayer or play record runs after leaving.
    m_countdown->stop();
}

// ---------------------------------------------------------------------------------------------
// The full-screen bar

void TVSecondClassVC::episodePlayAction(Button* sender)
{
    if (!sender)
        return;
    // Tapping an open list's button closes it; opening one lets go of the other button.
    sender->setSelected(!sender->isSelected());
    // One list at a time: the other button lets go.
    Button* other = sender == m_episodePlayNoBtn ? m_episodePlayTypeBtn : m_episodePlayNoBtn;
    if (sender->isSelected())
        other->setSelected(false);
    setOverlayOpen(sender->isSelected());

    const double W = newSCREENW;
    if (::tag(sender) == kEpisodesButtonTag) {
        m_episodePlayTypeTableView->hide();
        m_episodePlayNoDataArr = m_episodeDataArr;
        const int rows = int(m_episodePlayNoDataArr.size());
        showList(m_episodePlayNoTableView,
                 QRectF(W - 150, 1, 150, 35.0 * std::min(rows, visibleEpisodeRows(W))), rows, m_secondPath);
    } else {
        m_episodePlayNoTableView->hide();
        const int rows = int(m_screenSelectDataArr.size());
        // Both quality lists read m_screenSelectDataArr, so the full-screen one shows the same
        // labels, with m_firstPath selected.
        showList(m_episodePlayTypeTableView, QRectF(W - 90, 1, 90, 35.0 * rows), rows, m_firstPath);
    }
}

void TVSecondClassVC::pickOverlayEpisode(int row)
{
    if (!hasEpisode(row))
        return;
    FMGVideoPlayView* player = fmVideoPlayer();
    player->player()->pause();
    m_episodePlayNoTableView->hide();
    setOverlayOpen(false);
    m_secondPath = row;
    m_episodePlayNoTableView->selectRowAtIndexPath(IndexPath::forRow(row, 0), true, TableView::ScrollPosition::Top);

    const TVPlayUrlModel& episode = m_episodeDataArr.at(row);
    // The overlay pick uses the network-type address, like a grid pick.
    m_firstPlayUrl = selectPlayUrlWithNetworkByData(episode);
    showEpisodeTitle(episode);
    // Without an address the message shows and the player stays paused.
    if (m_firstPlayUrl->isEmpty()) {
        displayMessageWithText(QStringLiteral("播放地址错误"));
    } else {
        player->setUrlString(*m_firstPlayUrl);
        player->player()->play();
    }
    playScrollView()->setContentOffset(QPointF(0, 0));
    // The player's index moves to row whether or not an address was found.
    player->initPlayUrlWith({}, row);
    markGridButton(row, true);
    refreshHeadView();
    m_episodePlayNoBtn->setSelected(false);
    const auto current = StreamSet::fromEpisode(episode).qualityOf(*m_firstPlayUrl);
    buildQualityList(episode, current ? std::optional<QString>(StreamSet::label(*current)) : std::nullopt, true);
}

void TVSecondClassVC::pick(const QList<HotListModel>& list, int index)
{
    if (index < 0 || index >= list.size())
        return;
    // A playing page pauses and shows the play icon. pick leaves m_isPlaying set, so applyEpisodes
    // starts the new programme's first episode when the reply brings episodes.
    if (m_isPlaying) {
        fmVideoPlayer()->player()->pause();
        fmVideoPlayer()->playOrPauseBtn()->setSelected(false);
    }
    tvSecondClassDataNetworkRequestWithContentId(list.at(index).hotContentId.value_or(QString()));
}

// ---------------------------------------------------------------------------------------------
// Lists

int TVSecondClassVC::numberOfRowsInSection(TableView* tableView, int)
{
    // Both quality lists share one set of labels. Any other table, the row-less right table
    // included, gets zero rows.
    if (tableView == m_screenSelectTableView || tableView == m_episodePlayTypeTableView)
        return int(m_screenSelectDataArr.size());
    if (tableView == m_episodePlayNoTableView)
        return int(m_episodePlayNoDataArr.size());
    if (tableView == m_leftTableView)
        return int(m_recommendDataArr.size());
    return 0;
}

TableViewCell* TVSecondClassVC::cellForRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    const int row = path.row();
    if (tableView == m_screenSelectTableView || tableView == m_episodePlayTypeTableView) {
        if (row < 0 || row >= m_screenSelectDataArr.size())
            return nullptr;
        return selectionCell(tableView, tableView == m_screenSelectTableView ? kQualityRow : kFullScreenQualityRow,
                             qualityRowTitle(m_screenSelectDataArr.at(row)));
    }
    if (tableView == m_episodePlayNoTableView) {
        if (row < 0 || row >= m_episodePlayNoDataArr.size())
            return nullptr;
        // Episode rows are numbered by position, not by episodenum as the grid is.
        return selectionCell(tableView, kEpisodeRow, QStringLiteral("第%1集").arg(row + 1));
    }
    if (tableView != m_leftTableView || row < 0 || row >= m_recommendDataArr.size())
        return nullptr;
    auto* cell = tableView->dequeueReusableCell<TVSecondClassLeftCell>(kRecommendRow);
    if (!cell) {
        cell = new TVSecondClassLeftCell(TableViewCell::Style::Default, kRecommendRow);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    const HotListModel& item = m_recommendDataArr.at(row);
    const auto image = present(item.hotImgUrl) ? item.hotImgUrl : item.hotScreenShotUrl;
    // movieImg is asked for before movieTitle, since the caption takes its frame from the poster.
    RemoteImageLoader::setImageWithUrl(cell->movieImg(), QUrl(image.value_or(QString())),
                                       Resources::image(QStringLiteral("default_movie")));
    // Two spaces pad the name away from the caption's left edge.
    cell->movieTitle()->setText(QStringLiteral("  %1").arg(item.hotContentName.value_or(QString())));
    return cell;
}

void TVSecondClassVC::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    const int row = path.row();
    if (tableView == m_leftTableView) {
        pick(m_recommendDataArr, row);
    } else if (tableView == m_screenSelectTableView) {
        m_screenSelectTableView->hide();
        // Each quality list closes, marks the row and lets go of its button before pickQuality
        // does the work; the full-screen one also closes the overlay.
        tableView->selectRowAtIndexPath(path, true, TableView::ScrollPosition::Top);
        m_screenSelectBtn->setSelected(false);
        pickQuality(row);
    } else if (tableView == m_episodePlayTypeTableView) {
        m_episodePlayTypeTableView->hide();
        setOverlayOpen(false);
        tableView->selectRowAtIndexPath(path, true, TableView::ScrollPosition::Top);
        m_episodePlayTypeBtn->setSelected(false);
        pickQuality(row);
    } else if (tableView == m_episodePlayNoTableView) {
        pickOverlayEpisode(row);
    }
}
