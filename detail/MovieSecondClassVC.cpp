/*
 * Builds and runs the movie detail page. viewDidLoad builds the left column, the scrolling right
 * column with poster, player, header lines and footer strip, and the full-screen top bar, and then
 * requests the movie's record. applyReply fills the two clip lists and the actors line, and passes
 * the movie object to applyMovieData. That step lays out the header, chooses a stream for the
 * network type, loads it into the player, and rebuilds the quality list. Play runs the countdown,
 * then opens the player and records the play. The two quality lists share one label array and one
 * selected row.
 */
#include "MovieSecondClassVC.h"

#include "FMGVideoPlayView.h"
#include "HotSecondClassCell.h"
#include "JYMaskView.h"
#include "Json.h"
#include "NetWorkPaser.h"
#include "PlayCountdown.h"
#include "RightColumn.h"
#include "StreamSet.h"
#include "TVSecondClassLeftCell.h"
#include "TuijianCollectionViewCell.h"
#include "WatchingStrip.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/CarouselLayout.h"
#include "lists/CollectionView.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "network/RemoteImageLoader.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/Screen.h"

#include <QJsonArray>
#include <QUrl>

namespace {

// Reuse identifier under which initLeftUI registers the carousel cell class and
// cellForItemAtIndexPath dequeues it, so the two must name the same text.
const QString kMovieCell = QStringLiteral("MovieCell");
// Identifier used both to dequeue and to create the recommend table's rows in
// cellForRowAtIndexPath.
const QString kMovieRecommendRow = QStringLiteral("lnksdjqfesdddddzzzwddddddlkj");
// Identifier for the rows of the quality list under the poster. It is kept apart from the
// full-screen one so that the two lists never share cells.
const QString kMovieQualityRow = QStringLiteral("lnwqksdjsddddlkj");
const QString kMovieFullScreenQualityRow = QStringLiteral("lnksdjsdd22232ddlkj");

// A text of the movie object; null, absent and values that are no text read as empty.
QString movieText(const QJsonObject& movieData, const char* key)
{
    // Every text field in applyMovieData is read through this helper, so an empty result is what
    // selects the "无数据" or "无" fallback texts.
    return Json::string(movieData, QLatin1String(key));
}

// Passing false makes mouse events go through the widget to whatever lies beneath it. The quality
// button starts this way in initRightUI and takes clicks only once play is pressed.
void setTakesTouches(QWidget* widget, bool takes)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
}

} // namespace

// The countdown has the page as its Qt parent, so it is deleted with the page. Every widget
// pointer stays null until viewDidLoad builds it.
MovieSecondClassVC::MovieSecondClassVC(QWidget* parent)
    : DetailPage(parent)
    , m_countdown(new PlayCountdown(this))
{
    setObjectName(QStringLiteral("MovieSecondClassVC"));
}

MovieSecondClassVC::~MovieSecondClassVC()
{
    // The lists hold the page as their data source: they go first.
    delete m_leftTableView;
    delete m_leftCollectionView;
    delete m_screenSelectTableView;
    // This list is a child of the mask and not of the page. Through the QPointer, data() yields
    // null if it is already gone, and deleting null does nothing.
    delete m_episodePlayTypeTableView.data();
}

void MovieSecondClassVC::setBackTpye(const QString& backTpye)
{
    // Read only by initLeftUI for the column title, so it must be set before viewDidLoad to show.
    m_backTpye = backTpye;
}

void MovieSecondClassVC::setUrlArr(const QStringList& urlArr)
{
    // Only the first address is read, once, in initRightUI. Setting the list after viewDidLoad has
    // no effect on the player.
    m_urlArr = urlArr;
}

double MovieSecondClassVC::stripScale(double screenWidth)
{
    // The height passed is 0 because only the width is used. With a scale of 0.6, initRightUI
    // makes tiles of 70.2 by 93.6 and a footer 148.6 high.
    return ScreenMetrics{screenWidth, 0}.byWidth(0.6, 0.7, 0.8, 0.9);
}

QString MovieSecondClassVC::selectPlayUrlWithNetworkByData(const QJsonValue& movieData)
{
    // The result can be empty. loadChosenAddress and moviePlayButtonAction then show "播放地址错误" in
    // place of loading or playing it.
    return StreamSet::fromMovie(movieData).chooseForNetwork(networkType());
}

void MovieSecondClassVC::viewDidLoad()
{
    DetailPage::viewDidLoad();
    // Must run before initPlayerTopUI, because initRightUI creates the player whose back view
    // receives the full-screen title.
    initBaseViewUI();
    initPlayerTopUI();
    // With no network, no request is sent. The lists stay empty and m_firstPlayUrl stays unset, so
    // play only shows the address error.
    if (networkType() == QLatin1String("not")) {
        showRequestFailure();
        return;
    }
    movieSecondClassDataNetworkRequestWithContentId(contentId());
}

void MovieSecondClassVC::initBaseViewUI()
{
    applyBackgroundPattern();
    initLeftUI();
    initRightUI();
}

void MovieSecondClassVC::initLeftUI()
{
    const double L = leftViewWidth();
    // The title frame follows the column width. With L = 100 it sits at x 20 and is 70 wide.
    ImageView* panel = buildLeftColumn(m_backTpye, QRectF(L * 0.5 - 30, 12, L * 0.5 + 20, 20), true);
    // Only one of m_leftTableView and m_leftCollectionView is ever created, which is why
    // applyReply null-checks both before reloading.
    if (Screen::systemVersionNumber() < 8) {
        m_leftTableView = new TableView(panel);
        m_leftTableView->setObjectName(QStringLiteral("leftTableView"));
        m_leftTableView->setFrame(QRectF(0, 89, L - 1.5, newSCREENH - 99));
        // With L = 100 each row is (100 − 11.5) / 0.71 ≈ 124.6 high.
        m_leftTableView->setRowHeight((L - 11.5) / 0.71);
        m_leftTableView->setBackgroundColor(QColor());
    m_leftTableView->setShowsVerticalScrollIndicator(false);
        m_leftTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
        m_leftTableView->setDataSource(this);
        m_leftTableView->setDelegate(this);
        return;
    }
    auto* layout = new CarouselLayout;
    // Items are portrait 3:4. With L = 100 they are 90 by 120.
    layout->setItemSize(QSizeF(L - 10, (L - 10) * 4 / 3));
    m_leftCollectionView = new CollectionView(layout, panel);
    m_leftCollectionView->setObjectName(QStringLiteral("leftCollectionView"));
    m_leftCollectionView->setFrame(QRectF(0, 92.5, L - 1.5, newSCREENH - 107.5));
    m_leftCollectionView->setAlwaysBounceVertical(true);
    m_leftCollectionView->setShowsHorizontalScrollIndicator(false);
    m_leftCollectionView->setShowsVerticalScrollIndicator(false);
    m_leftCollectionView->setDecelerationRate(ScrollView::DecelerationRate::Fast);
    m_leftCollectionView->registerCellClass<TuijianCollectionViewCell>(kMovieCell);
    m_leftCollectionView->setDataSource(this);
    m_leftCollectionView->setDelegate(this);
}

void MovieSecondClassVC::initRightUI()
{
    const double w = rightWidth();
    const double p = posterHeight();
    ScrollView* scroll = buildPlayScrollView(300);
    QWidget* content = scroll->contentView();
    // The poster is centred across the column width, 5 below the middle of the poster height. The
    // play button is handed back through m_playButton, and its tap runs moviePlayButtonAction.
    m_playImageBg = buildPoster(QPointF(w / 2, p / 2 + 5), [this] { moviePlayButtonAction(); }, &m_playButton);

    // The player is created here, and initPlayerTopUI and every later step reach it through
    // fmVideoPlayer(). Its frame is the inline frame, so countdown and play cover the poster.
    FMGVideoPlayView* player = createPlayer();
    player->setFrame(inlinePlayerFrame());
    player->showToolView(false);
    player->setPlayViewType(QStringLiteral("movie"));

    m_movieNameLb = new Label(QRectF(10, p + 15, w - 100, 20), content);
    m_movieNameLb->setObjectName(QStringLiteral("movieNameLb"));
    m_movieNameLb->setFont(Label::systemFont(15));
    m_movieNameLb->setTextColor(Qt::white);

    m_screenSelectBtn = new Button(content);
    m_screenSelectBtn->setObjectName(QStringLiteral("screenSelectBtn"));
    m_screenSelectBtn->setGeometry(QRectF(w - 70, p + 10, 60, 30).toRect());
    m_screenSelectBtn->setTitle(QStringLiteral("高清"));
    m_screenSelectBtn->setTitleColor(Qt::white);
    m_screenSelectBtn->setTapAction([this] { movieScreenSelectAction(); });
    // Ignores clicks until moviePlayButtonAction turns it on.
    setTakesTouches(m_screenSelectBtn, false);
    // Starts with zero height. movieScreenSelectAction opens it above the button with one row per
    // label.
    m_screenSelectTableView = makeSelectionList(content, QRectF(w - 70, p + 5, 60, 0),
                                                QStringLiteral("screenSelectTableView"));

    m_rightTableView = new TableView(content);
    m_rightTableView->setObjectName(QStringLiteral("rightTableView"));
    m_rightTableView->setFrame(QRectF(0, p + 45, w, newSCREENH + 255 - p));
    m_rightTableView->setBackgroundColor(QColor());
    m_rightTableView->setShowsVerticalScrollIndicator(false);
    m_rightTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_rightTableView->setRowHeight(0);
    // The column owns the header and footer placement. layoutHead and setFooter hand their views
    // to it.
    m_rightColumn = new RightColumn(scroll, m_rightTableView);

    // Created without a parent. It goes into the column only through layoutHead.
    m_headView = new View;
    m_headView->setObjectName(QStringLiteral("headView"));
    const auto line = [&](const QRectF& frame, double size, const QString& text, const char* name) {
        auto* label = new Label(frame, m_headView);
        label->setObjectName(QLatin1String(name));
        label->setFont(Label::systemFont(size));
        label->setTextColor(Qt::white);
        label->setText(text);
        return label;
    };
    // These y positions (0, 25, 50, 75) hold until a reply arrives. applyReply and applyMovieData
    // then restack the actors and description lines below the measured text above them.
    m_movieDirectorLb = line(QRectF(10, 0, w - 65, 20), 14, QStringLiteral("导演:"), "movieDirectorLb");
    m_movieVideoTypeLb = line(QRectF(10, 25, w - 65, 20), 14, QStringLiteral("类型:"), "movieVideoTypeLb");
    m_movieRolesLb = line(QRectF(10, 50, w - 65, 20), 14, QStringLiteral("演员:"), "movieRolesLb");
    m_movieRolesLb->setNumberOfLines(0);
    m_movieIfoLb = line(QRectF(10, 75, w - 65, 20), 13, QString(), "movieIfoLb");
    m_movieIfoLb->setNumberOfLines(0);
    m_movieIfoMoreBtn = new Button(m_headView);
    m_movieIfoMoreBtn->setObjectName(QStringLiteral("movieIfoMoreBtn"));
    m_movieIfoMoreBtn->setGeometry(QRectF(w - 50, 75, 40, 40).toRect());
    m_movieIfoMoreBtn->setImage(Resources::image(QStringLiteral("btn_gengduo")));
    // The selected state shows the second image, and movieIfoMoreAction toggles that state to
    // expand or collapse the description.
    m_movieIfoMoreBtn->setImage(Resources::image(QStringLiteral("btn_down")), Button::Selected);
    m_movieIfoMoreBtn->setImageEdgeInsets(QMarginsF(0, -10, 0, 10));
    m_movieIfoMoreBtn->setTapAction([this] { movieIfoMoreAction(); });
    // At this point the header ends at the description's first frame, 95.
    layoutHead();

    const double s = stripScale(newSCREENW);
    auto* footer = new View(QRectF(0, 0, w, 55 + 156 * s));
    footer->setObjectName(QStringLiteral("footerView"));
    auto* rule = new ImageView(QRectF(10, 0, w - 40, 1), footer);
    rule->setImage(Resources::image(QStringLiteral("icon_xian")));
    auto* heading = new Label(QRectF(10, 10, 75, 25), footer);
    heading->setFont(Label::systemFont(15));
    heading->setTextColor(Qt::white);
    heading->setText(QStringLiteral("大家都在看"));
    auto* underline = new View(QRectF(0, 24, 75, 1), heading);
    underline->setBackgroundColor(Qt::white);
    // Tiles are 117 × s by 156 × s and step 117 × s + 5 apart. With s = 0.6 that is a step of
    // 75.2.
    m_strip = new WatchingStrip(QRectF(10, 45, w - 40, 156 * s), QSizeF(117 * s, 156 * s), 117 * s + 5, false,
                                footer);
    // The strip's index is checked in pick, so a tap past the current list does nothing.
    m_strip->setTileTapped([this](int index) { pick(m_watchingDataArr, index); });
    m_rightColumn->setFooter(footer);

    // The opener's address waits in the hidden player until the page's own reply.
    const QString handedOver = m_urlArr.isEmpty() ? QString() : m_urlArr.first();
    if (StreamSet::isUsable(handedOver)) {
        player->setUrlString(handedOver);
        // Paused so that nothing plays before the countdown. The page's own reply later replaces
        // this address through loadChosenAddress.
        player->player()->pause();
        placePlayerInColumn();
        m_isNotOpenUrl = false;
    } else {
        // Records that the player holds no handed-over address.
        m_isNotOpenUrl = true;
    }
}

void MovieSecondClassVC::initPlayerTopUI()
{
    const double W = newSCREENW;
    JYMaskView* mask = makeBlackView();
    FMGVideoPlayView* player = fmVideoPlayer();
    // Sits on the player's back view, so the title shows only in the player's full-screen bar.
    // applyMovieData copies the movie name into it.
    m_episodePlayLb = new Label(QRectF(35, 10, W * 0.65, 20), player->backView());
    m_episodePlayLb->setObjectName(QStringLiteral("episodePlayLb"));
    m_episodePlayLb->setFont(Label::systemFont(14));
    m_episodePlayLb->setTextColor(Qt::white);
    m_episodePlayTypeBtn = makeOverlayButton(QRectF(W - 70, 0, 50, 40), QStringLiteral("高清"), 0);
    m_episodePlayTypeBtn->setObjectName(QStringLiteral("episodePlayTypeBtn"));
    m_episodePlayTypeBtn->setTapAction([this] { movieEpisodePlayAction(); });
    // This list lives in the mask and not in the page, which is why the header keeps it through a
    // QPointer and the destructor deletes it by hand.
    m_episodePlayTypeTableView = makeSelectionList(mask, QRectF(W - 90, 41, 70, 35),
                                                   QStringLiteral("episodePlayTypeTableView"));
}

void MovieSecondClassVC::layoutHead()
{
    // Each change to a header label's frame must be followed by this call, or the column keeps the
    // old header height and the strip overlaps or gaps.
    m_rightColumn->setHeader(m_headView, m_movieIfoLb->frame().bottom());
}

TableView* MovieSecondClassVC::episodePlayTypeTableView() const
{
    return m_episodePlayTypeTableView;
}

// ---------------------------------------------------------------------------------------------
// Reply

void MovieSecondClassVC::movieSecondClassDataNetworkRequestWithContentId(const QString& contentId)
{
    // Picking a clip calls this again, so applyReply runs once per movie shown on the page.
    sendDetailRequest(QStringLiteral("/movieContentView"), contentId,
                      [this](const QJsonValue& reply) { applyReply(reply); });
}

void MovieSecondClassVC::applyReply(const QJsonValue& reply)
{
    // An empty reply leaves the page as it is.
    if (Json::count(reply) == 0)
        return;
    const double w = rightWidth();

    // An empty list keeps the current contents, so a reply without "recommendList" leaves the
    // previous movie's recommendations in place.
    const QList<HotListModel> recommend = NetWorkPaser::paseHotSecondListByDic(reply, QStringLiteral("recommendList"));
    if (!recommend.isEmpty()) {
        m_recommendDataArr = recommend;
        if (m_leftTableView)
            m_leftTableView->reloadData();
        if (m_leftCollectionView)
            m_leftCollectionView->reloadData();
    }
    const QList<HotListModel> watching = NetWorkPaser::paseHotSecondListByDic(reply, QStringLiteral("watchingList"));
    if (!watching.isEmpty()) {
        m_watchingDataArr = watching;
        // Each tile shows the item's hotImgUrl, with "default_movie" while loading or when it
        // fails.
        m_strip->setItems(m_watchingDataArr, [](const HotListModel& item) { return item.hotImgUrl; },
                          Resources::image(QStringLiteral("default_movie")));
    }

    // An absent or non-array "roles" reads as empty and falls to "无数据", leaving the actors frame
    // where it was.
    const QJsonArray roles = Json::array(reply, QStringLiteral("roles")).value_or(QJsonArray());
    if (!roles.isEmpty()) {
        QStringList names;
        for (const QJsonValue& role : roles)
            names.append(Json::string(role));
        m_movieRolesLb->setText(QStringLiteral("演员：%1").arg(names.join(QLatin1Char('/'))));
        // The actors line grows to its measured height, never below 20, just under the type line.
        // With the type line at 25 to 45 and text 34 high, the frame is (10, 50) and 34 high.
        const double h = textHeight(m_movieRolesLb->text(), 14, w - 65);
        m_movieRolesLb->setFrame(QRectF(10, m_movieVideoTypeLb->frame().bottom() + 5, w - 65, std::max(h, 20.0)));
    } else {
        m_movieRolesLb->setText(QStringLiteral("演员：无数据"));
    }

    const std::optional<QJsonObject> movieData = Json::object(reply, QStringLiteral("movieData"));
    // This must run after the actors frame is set, since the description is placed below it. An
    // absent or empty movieData leaves the previous movie's details and stream untouched.
    if (movieData && !movieData->isEmpty())
        applyMovieData(*movieData);
}

void MovieSecondClassVC::applyMovieData(const QJsonObject& movieData)
{
    const double w = rightWidth();
    // Scrolls back to the top so that the new movie's poster is in view.
    playScrollView()->setContentOffset(QPointF(0, 0));
    // Kept for later steps: the quality list, quality picks and the play record all read this
    // record again.
    m_movieDataDic = movieData;
    const QJsonValue poster = movieData.value(QStringLiteral("imgUrl"));
    // A null imgUrl keeps whatever poster is shown.
    if (!poster.isNull())
        RemoteImageLoader::setImageWithUrl(m_playImageBg, QUrl(Json::string(poster)),
                                           Resources::image(QStringLiteral("default_Big")));
    m_movieNameLb->setText(movieText(movieData, "contentName"));
    // The full-screen title follows the movie shown, whatever else its record holds.
    m_episodePlayLb->setText(m_movieNameLb->text());

    const QString director = movieText(movieData, "director");
    const QString region = movieText(movieData, "producezon");
    // With director "A" and region "B" the line reads "导演：A/B". With an empty region it reads
    // "导演：A".
    if (director.isEmpty()) {
        m_movieDirectorLb->setFrame(QRectF(10, 0, w - 65, 20));
        m_movieDirectorLb->setText(QStringLiteral("导演：无数据"));
    } else if (region.isEmpty()) {
        m_movieDirectorLb->setText(QStringLiteral("导演：%1").arg(director));
    } else {
        m_movieDirectorLb->setText(QStringLiteral("导演：%1/%2").arg(director, region));
    }

    const QString type = movieText(movieData, "videoType");
    if (type.isEmpty()) {
        m_movieRolesLb->setFrame(QRectF(10, m_movieVideoTypeLb->frame().bottom() + 5, w - 65, 20));
        m_movieVideoTypeLb->setText(QStringLiteral("类型：无数据"));
    } else {
        m_movieVideoTypeLb->setText(QStringLiteral("类型：%1").arg(type));
    }

    const QString description = movieText(movieData, "description");
    // Computed after the actors frame is final, because applyReply set it before this call.
    const double top = m_movieRolesLb->frame().bottom() + 5;
    if (description.isEmpty()) {
        m_movieIfoLb->setFrame(QRectF(10, top, w - 65, 20));
        m_movieIfoLb->setText(QStringLiteral("简介：无"));
        m_movieIfoMoreBtn->hide();
    } else {
        m_movieIfoLb->setText(QStringLiteral("简介：%1").arg(description));
        const double h = textHeight(m_movieIfoLb->text(), 13, w - 65);
        // Collapsed to two lines (40) when the measured height is over 30, else to one (20).
        m_movieIfoLb->setFrame(QRectF(10, top, w - 65, h > 30 ? 40 : 20));
        const QRectF frame = m_movieIfoLb->frame();
        // The button sits just right of the description, top-aligned with it.
        m_movieIfoMoreBtn->setGeometry(QRectF(frame.right() + 5, frame.top(), 40, 40).toRect());
        m_movieIfoMoreBtn->setSelected(false);
        m_movieIfoMoreBtn->setImageEdgeInsets(QMarginsF(0, -5, 0, 5));
        // Shown only when the text needs more than the collapsed 40. For example, h = 35 gives a
        // 40-high frame and no button, while h = 60 gives a 40-high frame and the button.
        m_movieIfoMoreBtn->setVisible(h >= 40);
    }
    layoutHead();

    // The order matters: the address is chosen first, then loaded, and buildQualityList then uses
    // it to find the current quality.
    m_firstPlayUrl = selectPlayUrlWithNetworkByData(movieData);
    loadChosenAddress();
    buildQualityList();
}

void MovieSecondClassVC::loadChosenAddress()
{
    FMGVideoPlayView* player = fmVideoPlayer();
    const QString address = m_firstPlayUrl.value_or(QString());
    // While a movie plays, a new pick switches the player to the new address and keeps playing. An
    // empty address leaves the old movie running.
    if (m_isPlaying) {
        if (address.isEmpty()) {
            displayMessageWithText(QStringLiteral("播放地址错误"));
            return;
        }
        player->setUrlString(address);
        player->player()->play();
        return;
    }
    // Not playing yet: the address chosen for the network waits in the hidden player, in place
    // of any address handed over by the opener.
    if (address.isEmpty()) {
        // A movie picked while counting down that has nothing to play ends the count: what the
        // player holds is the movie before.
        if (m_countdown->isRunning()) {
            m_countdown->stop();
            displayMessageWithText(QStringLiteral("播放地址错误"));
        }
        return;
    }
    // The chosen address replaces the handed-over one and stays paused in the column until play is
    // pressed.
    player->setUrlString(address);
    player->player()->pause();
    placePlayerInColumn();
}

void MovieSecondClassVC::buildQualityList()
{
    // The current quality is the one whose address matches m_firstPlayUrl. With no match, both
    // button titles stay as they were.
    const StreamSet streams = StreamSet::fromMovie(m_movieDataDic);
    const auto current = streams.qualityOf(m_firstPlayUrl.value_or(QString()));
    if (current)
        setQualityTitles(StreamSet::label(*current));
    // The current label comes first, so resetting m_firstPath to 0 marks it when either list
    // opens.
    m_screenSelectDataArr = streams.labelsWithCurrentFirst(current);
    m_screenSelectTableView->reloadData();
    m_firstPath = 0;
}

void MovieSecondClassVC::setQualityTitles(const QString& label)
{
    // Both buttons always show the same label, whether it was picked under the poster or full
    // screen.
    m_screenSelectBtn->setTitle(label);
    m_episodePlayTypeBtn->setTitle(label);
}

// ---------------------------------------------------------------------------------------------
// Play

void MovieSecondClassVC::moviePlayButtonAction()
{
    // An unset or empty address stops play before the countdown starts.
    if (!m_firstPlayUrl || m_firstPlayUrl->isEmpty()) {
        displayMessageWithText(QStringLiteral("播放地址错误"));
        return;
    }
    // A press while counting down changes nothing.
    if (m_countdown->isRunning() || m_isPlaying)
        return;
    // From here the quality button under the poster takes clicks.
    setTakesTouches(m_screenSelectBtn, true);
    // The countdown covers the inline player area in the scroll content. The callback runs when it
    // ends.
    m_countdown->start(playScrollView()->contentView(), inlinePlayerFrame(), [this] {
        // The movie may have changed while counting: the record is for the one shown now.
        openPlayer(m_firstPlayUrl.value_or(QString()));
        // The record uses content type "02" and the contentId of the movie record held when the
        // countdown ends.
        savePlayRecordsNetworkRequestWithVideoType(QStringLiteral("02"),
                                                   Json::text(m_movieDataDic, QStringLiteral("contentId")));
    });
}

void MovieSecondClassVC::openPlayer(const QString& url)
{
    // Returns without playing once the page is leaving.
    if (isLeaving())
        return;
    // The url is only logged. Playback uses what the player already holds, which loadChosenAddress
    // or initRightUI loaded.
    yLog() << "--------url:" << Log::excerpt(url);
    // From now on a picked movie plays at once in loadChosenAddress, and further play presses
    // return early.
    m_isPlaying = true;
    FMGVideoPlayView* player = fmVideoPlayer();
    placePlayerInColumn();
    player->player()->play();
    player->show();
    player->playOrPauseBtn()->setSelected(true);
}

void MovieSecondClassVC::willLeave()
{
    // Stopped here so that its callback cannot open the player after the page is leaving.
    m_countdown->stop();
}

// ---------------------------------------------------------------------------------------------
// Qualities

void MovieSecondClassVC::movieScreenSelectAction()
{
    // A second press closes the list.
    m_screenSelectBtn->setSelected(!m_screenSelectBtn->isSelected());
    if (!m_screenSelectBtn->isSelected()) {
        m_screenSelectTableView->hide();
        return;
    }
    const int rows = int(m_screenSelectDataArr.size());
    // The row to mark is m_firstPath, or −1 when there are no labels. With three labels and
    // m_firstPath 1, the list opens with row 1 marked.
    openListAbove(m_screenSelectTableView, m_screenSelectBtn->geometry(), rows, rows > 0 ? m_firstPath : -1);
}

void MovieSecondClassVC::movieEpisodePlayAction()
{
    m_episodePlayTypeBtn->setSelected(!m_episodePlayTypeBtn->isSelected());
    // The overlay opens or closes with the button's selected state.
    setOverlayOpen(m_episodePlayTypeBtn->isSelected());
    const int rows = int(m_screenSelectDataArr.size());
    // Each row is 35 high, so three labels give a list 105 high at the right edge of the screen.
    showList(m_episodePlayTypeTableView, QRectF(newSCREENW - 90, 1, 90, 35.0 * rows), rows,
             rows > 0 ? m_firstPath : -1);
}

void MovieSecondClassVC::pickQuality(int row)
{
    // Rows outside the label list are ignored.
    if (row < 0 || row >= m_screenSelectDataArr.size())
        return;
    const QString label = m_screenSelectDataArr.at(row);
    // Saved so that both lists reopen with this row marked.
    m_firstPath = row;
    // The titles change before the address lookup, so they show the pick even when it has no
    // address.
    setQualityTitles(label);
    // The address is looked up again from the saved movie record by the label's quality.
    const auto address = StreamSet::fromMovie(m_movieDataDic).address(StreamSet::qualityOfLabel(label));
    if (!address) {
        displayMessageWithText(QStringLiteral("播放地址错误"));
        return;
    }
    // The player goes on at its rate with the new item, from where the movie was.
    loadQuality(*address, StreamSet::fromMovie(m_movieDataDic));
}

void MovieSecondClassVC::movieIfoMoreAction()
{
    m_movieIfoMoreBtn->setSelected(!m_movieIfoMoreBtn->isSelected());
    const double w = rightWidth();
    const double h = textHeight(m_movieIfoLb->text(), 13, w - 65);
    const double rolesBottom = m_movieRolesLb->frame().bottom();
    if (m_movieIfoMoreBtn->isSelected()) {
        if (h >= 40)
            m_movieIfoLb->setFrame(QRectF(10, rolesBottom + 10, w - 65, h > 40 ? h + 10 : 40));
    } else {
        m_movieIfoLb->setFrame(QRectF(10, rolesBottom + 5, w - 65, h > 30 ? 40 : 20));
    }
    layoutHead();
}

// ---------------------------------------------------------------------------------------------
// Lists

int MovieSecondClassVC::numberOfRowsInSection(TableView* tableView, int)
{
    // Both quality lists read the same label array.
    if (tableView == m_screenSelectTableView || tableView == m_episodePlayTypeTableView)
        return int(m_screenSelectDataArr.size());
    if (tableView == m_leftTableView)
        return int(m_recommendDataArr.size());
    // Any other table, such as the right column's, has no rows.
    return 0;
}

TableViewCell* MovieSecondClassVC::cellForRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    const int row = path.row();
    if (tableView == m_screenSelectTableView || tableView == m_episodePlayTypeTableView) {
        if (row < 0 || row >= m_screenSelectDataArr.size())
            return nullptr;
        // Each quality list dequeues under its own identifier.
        return selectionCell(tableView, tableView == m_screenSelectTableView ? kMovieQualityRow : kMovieFullScreenQualityRow,
                             m_screenSelectDataArr.at(row));
    }
    if (tableView != m_leftTableView || row < 0 || row >= m_recommendDataArr.size())
        return nullptr;
    // When nothing can be reused, a new row is made with no selection highlight.
    auto* cell = tableView->dequeueReusableCell<TVSecondClassLeftCell>(kMovieRecommendRow);
    if (!cell) {
        cell = new TVSecondClassLeftCell(TableViewCell::Style::Default, kMovieRecommendRow);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    const HotListModel& item = m_recommendDataArr.at(row);
    // Falls back to the screenshot when hotImgUrl is absent or empty.
    const auto image = item.hotImgUrl && !item.hotImgUrl->isEmpty() ? item.hotImgUrl : item.hotScreenShotUrl;
    RemoteImageLoader::setImageWithUrl(cell->movieImg(), QUrl(image.value_or(QString())),
                                       Resources::image(QStringLiteral("default_movie")));
    cell->movieTitle()->setText(QStringLiteral("  %1").arg(item.hotContentName.value_or(QString())));
    return cell;
}

void MovieSecondClassVC::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    const int row = path.row();
    // A recommend row loads that movie in place.
    if (tableView == m_leftTableView) {
        pick(m_recommendDataArr, row);
        return;
    }
    // The list is hidden and its button deselected before the quality is applied.
    if (tableView == m_screenSelectTableView) {
        m_screenSelectTableView->hide();
        m_screenSelectBtn->setSelected(false);
        tableView->selectRowAtIndexPath(path, true, TableView::ScrollPosition::Bottom);
        pickQuality(row);
        return;
    }
    // Full screen also closes the overlay, and marks the row with a top scroll position where the
    // poster list uses bottom.
    if (tableView == m_episodePlayTypeTableView) {
        m_episodePlayTypeTableView->hide();
        setOverlayOpen(false);
        tableView->selectRowAtIndexPath(path, true, TableView::ScrollPosition::Top);
        m_episodePlayTypeBtn->setSelected(false);
        pickQuality(row);
    }
}

int MovieSecondClassVC::numberOfItemsInSection(CollectionView*, int)
{
    // Only one left list exists, so the carousel and the table both count the same recommend
    // array.
    return int(m_recommendDataArr.size());
}

CollectionViewCell* MovieSecondClassVC::cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    auto* cell = collectionView->dequeueReusableCell<TuijianCollectionViewCell>(kMovieCell, path);
    // A missing cell, or an index past the list, is returned as it is, unfilled.
    if (!cell || path.item < 0 || path.item >= m_recommendDataArr.size())
        return cell;
    const HotListModel& item = m_recommendDataArr.at(path.item);
    // Unlike the table rows, the carousel has no screenshot fallback: an absent hotImgUrl loads an
    // empty URL with the default image.
    RemoteImageLoader::setImageWithUrl(cell->movieImg(), QUrl(item.hotImgUrl.value_or(QString())),
                                       Resources::image(QStringLiteral("default_movie")));
    cell->movieName()->setText(item.hotContentName.value_or(QString()));
    return cell;
}

void MovieSecondClassVC::didSelectItemAtIndexPath(CollectionView*, const IndexPath& path)
{
    pick(m_recommendDataArr, path.item);
}

// Shared by both left lists and the watching strip. The reply goes through applyReply to
// loadChosenAddress, which plays the new movie at once if one was playing.
void MovieSecondClassVC::pick(const QList<HotListModel>& list, int index)
{
    if (index < 0 || index >= list.size())
        return;
    m_isNotPlayingAndClickLeft = true;
    // Pauses the current movie while the new record is requested. An item without a contentId
    // sends an empty id.
    fmVideoPlayer()->player()->pause();
    movieSecondClassDataNetworkRequestWithContentId(list.at(index).hotContentId.value_or(QString()));
}
