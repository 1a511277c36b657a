/*
 * Runs the live channel screen: a left table of the channels in the m_backTpye category, and on
 * the right a cover flow of the same channels, seven weekday buttons and a programme guide table.
 * Channel lists come from a cache read in the background and from the back end. Each list shown
 * rebuilds the flow view, refills the table and selects the first row. Guide requests carry a
 * generation number, so only the latest reply is shown. Portal guides and plays wait for the guest
 * token; regional ("south") channels do not. OutageRetry repeats failed channel list and guide
 * requests.
 */
#include "YROiPhoneTVSecondVC.h"

#include "FMGVideoPlayView.h"
#include "Json.h"
#include "LiveChannelCatalog.h"
#include "LivePlayerPanel.h"
#include "LivePortal.h"
#include "LiveVariantChoice.h"
#include "NetWorkRequest.h"
#include "OutageRetry.h"
#include "SBPageFlowView.h"
#include "YROiPhoneTVMiddleCell.h"
#include "YROiPhoneTVSecondCell.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/TableView.h"
#include "network/RemoteImageLoader.h"
#include "time/Clock.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"

#include <QDateTime>
#include <QUrl>

namespace {

const QColor kLiveBlue(0, 158, 237);
const QString kChannelCellId = QStringLiteral("lnksdjslkj");
const QString kQualityCellId = QStringLiteral("lnwqksdjsddddddddlkj");
const QString kProgrammeCellId = QStringLiteral("lnksdjsddddlkj");
const QString kLoadingText = QStringLiteral("获取节目列表中...");
const QString kTokenFailedText = QStringLiteral("节目列表获取异常");
const QString kNoProgrammeText = QStringLiteral("暂无数据");
const QString kNoAddressText = QStringLiteral("获取地址失败");

// Width of the left panel; the divider at x 163.5, 1.5 wide, ends at this edge, and the right area
// starts here.
constexpr double kPanelWidth = 165;
constexpr double kPageAlpha = 0.35;
constexpr double kPageScale = 0.85;

QUrl urlOf(const std::optional<QString>& text)
{
    // An absent link gives an empty QUrl; callers pass it along with a placeholder picture.
    return text ? QUrl(*text) : QUrl();
}

} // namespace

YROiPhoneTVSecondVC::YROiPhoneTVSecondVC(QWidget* parent)
    : LivePlayerScreen(parent)
    , m_channelListRetry(std::make_unique<OutageRetry>(this, [this] { retryChannelList(); }))
    , m_guideRetry(std::make_unique<OutageRetry>(this, [this] { retryGuide(); }))
{
    setObjectName("YROiPhoneTVSecondVC");
    // The weekday is fixed at construction; initRightUI uses it for the button tags and for the
    // day selected at first.
    getCurrentWeek();
}

YROiPhoneTVSecondVC::~YROiPhoneTVSecondVC()
{
    delete m_flowView.data();
    // The tables are children and are destroyed after this body runs; clearing their data source
    // and delegate stops them from calling into this screen during that teardown.
    if (m_leftTableView) {
        m_leftTableView->setDataSource(nullptr);
        m_leftTableView->setDelegate(nullptr);
    }
    if (m_middleTableView) {
        m_middleTableView->setDataSource(nullptr);
        m_middleTableView->setDelegate(nullptr);
    }
}

void YROiPhoneTVSecondVC::setBackTpye(const QString& backTpye)
{
    m_backTpye = backTpye;
}

void YROiPhoneTVSecondVC::getCurrentWeek()
{
    // Qt counts from Monday (1) to Sunday (7); the screen from Sunday (1) to Saturday (7).
    m_weekDay = Clock::current().currentDateTime().date().dayOfWeek() % 7 + 1;
}

// ---------------------------------------------------------------------------------------------
// Views

void YROiPhoneTVSecondVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    initBaseViewUI();
    // The back-end channel list is requested first, then the guest token, then the cached list is
    // read in the background. The cached list shows only if no back-end list has been shown by
    // then.
    getChannelListDataNetworkRequestByType(LiveChannelCatalog::typeCode(m_backTpye));
    getGuestTokenDataNetworkRequest();
    initDataArr();
    initPlayerUI({QStringLiteral("畅清"), kQualityCellId, &LiveVariantChoice::liveMenuLabels}, [this] { Action(); },
                 [this] { movieEpisodePlayAction(); });
}

void YROiPhoneTVSecondVC::initBaseViewUI()
{
    initLeftUI();
    initRightUI();
}

void YROiPhoneTVSecondVC::initLeftUI()
{
    const double h = newSCREENH;

    m_leftPanel = new ImageView(QRectF(0, 0, kPanelWidth, h), this);
    m_leftPanel->setObjectName(QStringLiteral("leftPanel"));
    m_leftPanel->setImage(Resources::image(QStringLiteral("bg_nav_Live")));
    m_leftPanel->setUserInteractionEnabled(true);
    m_leftPanel->show();

    auto* line = new ImageView(QRectF(0, 42.5, kPanelWidth, 1.5), m_leftPanel);
    line->setImage(Resources::image(QStringLiteral("line1")));
    line->show();

    m_backButton = new Button(m_leftPanel);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setGeometry(0, 0, 84, 44);
    m_backButton->setTapAction([this] { gobackAction(); });
    m_backButton->show();
    auto* backImage = new ImageView(QRectF(10, 13, 18, 18), m_backButton);
    backImage->setImage(Resources::image(QStringLiteral("btn_back")));
    backImage->show();

    // On the panel beside the back button (a child of the button would be cut at its edge).
    m_titleLabel = new Label(QRectF(82.5, 12, 82.5, 20), m_leftPanel);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(Label::systemFont(17));
    m_titleLabel->setTextColor(Qt::white);
    // m_backTpye has to be set through setBackTpye before the view loads, because the title, the
    // category code and the cache key all read it.
    m_titleLabel->setText(m_backTpye);
    m_titleLabel->show();

    m_leftTableView = new TableView(m_leftPanel);
    m_leftTableView->setObjectName(QStringLiteral("leftTableView"));
    m_leftTableView->setFrame(QRectF(0, 44, kPanelWidth, h - 44));
    m_leftTableView->setBackgroundColor(QColor());
    // Rows are 60 high to hold the 50-high logo box placed 5 from the top.
    m_leftTableView->setRowHeight(60);
    m_leftTableView->setShowsVerticalScrollIndicator(false);
    m_leftTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_leftTableView->setDataSource(this);
    m_leftTableView->setDelegate(this);
    m_leftTableView->show();

    auto* divider = new View(QRectF(163.5, 0, 1.5, h), this);
    divider->setBackgroundColor(QColor(63, 112, 148));
    divider->show();
}

void YROiPhoneTVSecondVC::initRightUI()
{
    const double w = newSCREENW;
    const double h = newSCREENH;

    m_rightArea = new ImageView(QRectF(kPanelWidth, 0, w - kPanelWidth, h), this);
    m_rightArea->setObjectName(QStringLiteral("rightArea"));
    setTag(m_rightArea, rightAreaTag);
    m_rightArea->setImage(Resources::image(QStringLiteral("bg_bofang")));
    m_rightArea->setUserInteractionEnabled(true);
    m_rightArea->show();

    // The first flow view is made here, w - 225 wide and 55% of the screen high.
    rebuildFlowView();

    // Seven equal columns across the guide box width w - 225; at w 667, for example, each is (667
    // - 225) / 7 ≈ 63.1.
    const double f = (w - 225) / 7;
    const QStringList titles = weekDayTitles(w);
    for (int i = 0; i < 7; ++i) {
        auto* button = new Button(m_rightArea);
        button->setObjectName(QStringLiteral("weekDay%1").arg(i));
        button->setGeometry(QRectF(30 + f * i, 0.6 * h - 10, f, 40).toRect());
        button->setTitle(titles.at(i));
        button->setTitleFont(Label::systemFont(13));
        button->setTitleColor(Qt::white, Button::Normal);
        button->setTitleColor(kLiveBlue, Button::Selected);
        // Tags are offset by m_weekDay; liveDayListAction subtracts it again to recover the column
        // index i.
        setTag(button, weekDayTagBase + i + m_weekDay);
        button->setContentHorizontalAlignment(i == 0 ? Qt::AlignLeft : i == 6 ? Qt::AlignRight : Qt::AlignHCenter);
        button->setTapAction([this, button] { liveDayListAction(button); });
        // Column i counts from Sunday (0), so today's button is at m_weekDay - 1; it is remembered
        // as m_currentButton.
        if (i == m_weekDay - 1) {
            button->setSelected(true);
            m_currentButton = button;
        }
        button->show();
        m_weekDayButtons.append(button);
    }

    // Left edge at x 30, top edge from 30 to w - 195, right edge at w - 195: an open-bottomed box
    // around the guide, whose top is the weekday buttons' bottom (0.6h - 10 + 40).
    for (const QRectF& frame : {QRectF(30, 0.6 * h + 30, 1, 0.4 * h - 30), QRectF(30, 0.6 * h + 30, w - 225, 1),
                                QRectF(w - 195, 0.6 * h + 30, 1, 0.4 * h - 30)}) {
        auto* frameLine = new View(frame, m_rightArea);
        frameLine->setBackgroundColor(kLiveBlue);
        frameLine->show();
    }

    m_middleTableView = new TableView(m_rightArea);
    m_middleTableView->setObjectName(QStringLiteral("middleTableView"));
    m_middleTableView->setFrame(QRectF(50, 0.6 * h + 34, w - 265, 0.4 * h - 29));
    m_middleTableView->setBackgroundColor(QColor());
    m_middleTableView->setRowHeight(YROiPhoneTVMiddleCell::rowHeight);
    m_middleTableView->setShowsVerticalScrollIndicator(false);
    m_middleTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_middleTableView->setDataSource(this);
    m_middleTableView->setDelegate(this);
    m_middleTableView->show();

    // Status text shown in place of the guide while it loads or when it is empty; it starts
    // hidden, holding the loading text.
    m_middleLb = new Label(QRectF(50, 0.6 * h + 74, w - 265, 20), m_rightArea);
    m_middleLb->setObjectName(QStringLiteral("middleLb"));
    m_middleLb->setFont(Label::systemFont(15));
    m_middleLb->setTextAlignment(Qt::AlignHCenter);
    m_middleLb->setTextColor(Qt::white);
    m_middleLb->setText(kLoadingText);
    m_middleLb->hide();
}

void YROiPhoneTVSecondVC::rebuildFlowView()
{
    // The old view is hidden and unhooked before its deferred deletion, so it stops asking this
    // screen for pages in the meantime.
    if (m_flowView) {
        m_flowView->hide();
        m_flowView->setDataSource(nullptr);
        m_flowView->setDelegate(nullptr);
        m_flowView->deleteLater();
    }
    // A fresh view starts at its first page, which matches the first row selected in the table.
    m_flowView = new SBPageFlowView(QRectF(30, 5, newSCREENW - 225, 0.55 * newSCREENH), m_rightArea);
    m_flowView->setDataSource(this);
    m_flowView->setDelegate(this);
    m_flowView->setMinimumPageAlpha(kPageAlpha);
    m_flowView->setMinimumPageScale(kPageScale);
    m_flowView->show();
}

QStringList YROiPhoneTVSecondVC::weekDayTitles(double screenWidth)
{
    // A 480-wide screen gets the short weekday names.
    if (screenWidth == 480)
        return {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
}

// ---------------------------------------------------------------------------------------------
// Actions

void YROiPhoneTVSecondVC::gobackAction()
{
    leave();
}

void YROiPhoneTVSecondVC::Action()
{
    if (panel())
        panel()->closePlayer();
}

void YROiPhoneTVSecondVC::movieEpisodePlayAction()
{
    if (panel())
        panel()->toggleMenu();
}

void YROiPhoneTVSecondVC::liveDayListAction(Button* sender)
{
    // Recovers the button's column index by undoing the tag offset set in initRightUI.
    const int i = tag(sender) - weekDayTagBase - m_weekDay;
    // m_starButton is the day tapped last; it is deselected when another day is tapped.
    if (m_starButton != sender) {
        if (m_starButton)
            m_starButton->setSelected(false);
        m_starButton = sender;
    }
    m_starButton->setSelected(true);
    // Today's button keeps its selection only when it is the one tapped; a tap on any other day
    // clears it.
    if (i != m_weekDay - 1 && m_currentButton)
        m_currentButton->setSelected(false);
}

// ---------------------------------------------------------------------------------------------
// Requests

bool YROiPhoneTVSecondVC::isSouth(const LiveChannelListModel& channel)
{
    // A channel counts as regional only when channelType is present and equals "south".
    return channel.channelType && *channel.channelType == u"south";
}

void YROiPhoneTVSecondVC::guestLoginGaveNoToken()
{
    m_middleLb->setText(kTokenFailedText);
}

void YROiPhoneTVSecondVC::guestLoginGaveToken()
{
    // The login's failure is over: the status says what it said before it.
    if (m_middleLb->text() == kTokenFailedText)
        m_middleLb->setText(kLoadingText);
    // requestProgrammeOf put a guide off for lack of a token; it is now asked for the channel in
    // view, which may not be the one that was put off.
    if (!m_guideAwaitsToken)
        return;
    if (const auto channel = channelInView())
        requestProgrammeOf(*channel, true);
}

void YROiPhoneTVSecondVC::playRequestFailed()
{
    tellNetworkFailure();
}

void YROiPhoneTVSecondVC::tellNetworkFailure()
{
    displayMessageWithText(networkFailureText());
}

bool YROiPhoneTVSecondVC::isChannelListRetrying() const
{
    return m_channelListRetry->isWaiting();
}

bool YROiPhoneTVSecondVC::isGuideRetrying() const
{
    return m_guideRetry->isWaiting();
}

std::optional<LiveChannelListModel> YROiPhoneTVSecondVC::channelInView() const
{
    // Without a flow view, page 0 is used; an empty list or an out-of-range page gives nullopt.
    const qint64 page = m_flowView ? m_flowView->currentPageIndex() : 0;
    if (page < 0 || page >= m_liveChannelNewDataArr.size())
        return std::nullopt;
    return m_liveChannelNewDataArr.at(page);
}

void YROiPhoneTVSecondVC::retryChannelList()
{
    // One on its way decides.
    if (!m_channelListInFlight)
        getChannelListDataNetworkRequestByType(LiveChannelCatalog::typeCode(m_backTpye));
}

void YROiPhoneTVSecondVC::retryGuide()
{
    // The guide that failed may be of a channel no longer in view: the one in view now is asked.
    if (const auto channel = channelInView())
        requestProgrammeOf(*channel, false);
}

void YROiPhoneTVSecondVC::getPlayUrlDataNetworkRequestById(const QJsonValue& channelId)
{
    playPortalChannel(channelId, &LiveVariantChoice::liveChoice, [this](bool current) {
        // Whatever the reply holds, play requests may be sent again.
        m_isClickPlayerButton = true;
        // The quality button is shown only when the reply belongs to the play that is still
        // current.
        if (current)
            panel()->qualityButton()->show();
    });
}

void YROiPhoneTVSecondVC::getSouthPlayUrlDataNetworkRequestByChanId(const QJsonValue& channelId)
{
    // The generation marks this play; isCurrentPlay drops a reply that arrives after a newer play
    // began.
    const quint64 generation = beginPlay();
    LivePortal::getSouthSource(this, channelId, [this, generation](const QJsonValue& reply, bool) {
        if (isLeaving())
            return;
        yLog() << QStringLiteral("----直播源%1").arg(Log::excerpt(reply));
        // The flag is reset before the generation check, so a stale reply still lets plays be sent
        // again.
        m_isClickPlayerButton = true;
        if (!isCurrentPlay(generation))
            return;
        // Regional channels have no variant list.
        panel()->qualityButton()->hide();
        if (const auto source = LivePortal::southSourceOf(reply)) {
            panel()->channelLabel()->setText(source->channelName);
            openPlayer(source->address);
        } else {
            displayMessageWithText(kNoAddressText);
        }
    });
}

void YROiPhoneTVSecondVC::getCurrentEventListDataNetworkRequestById(const QJsonValue& channelId)
{
    // Each guide request takes a new generation; programmeArrived drops any reply whose generation
    // is no longer the latest.
    const quint64 generation = ++m_programmeGeneration;
    // A request sent now replaces one that was waiting for the token.
    m_guideAwaitsToken = false;
    LivePortal::postCurrentEventList(this, channelId, [this, generation](const QJsonValue& reply, bool failed) {
        // Portal guides pass no empty text, so an empty reply leaves the status label with the
        // text it already has.
        programmeArrived(generation, LivePortal::currentEventListUrl(), failed, LivePortal::portalProgrammeOf(reply),
                         std::nullopt);
    });
}

void YROiPhoneTVSecondVC::getSouthCurrentEventListDataNetworkRequestByChanId(const QJsonValue& channelId)
{
    const quint64 generation = ++m_programmeGeneration;
    m_guideAwaitsToken = false;
    // The URL is built at request time for today's date; on failure it is the URL reported to the
    // retry helper.
    const QString url = LivePortal::southProgramUrl(channelId, LivePortal::today());
    LivePortal::getSouthProgram(this, channelId, [this, generation, url](const QJsonValue& reply, bool failed) {
        programmeArrived(generation, url, failed, LivePortal::southProgrammeOf(reply), kNoProgrammeText);
    });
}

void YROiPhoneTVSecondVC::programmeArrived(quint64 generation, const QString& url, bool failed,
                                           const QList<LiveListModel>& rows, const std::optional<QString>& emptyText)
{
    // Stale replies are ignored entirely, failures included, so the retry helper tracks only the
    // latest request.
    if (isLeaving() || generation != m_programmeGeneration)
        return;
    if (failed) {
        m_guideRetry->failed(url);
        // Only the guide asked by a table tap reports a failure to the user; guides asked by a
        // page scroll or automatically fail quietly.
        if (generation == m_guideAskedByTap)
            tellNetworkFailure();
    } else {
        m_guideRetry->succeeded();
    }
    // Shown on failure too, with whatever rows were parsed from the reply.
    showProgramme(rows, emptyText);
}

void YROiPhoneTVSecondVC::showProgramme(const QList<LiveListModel>& rows, const std::optional<QString>& emptyText)
{
    // Stored before the reload, because the table's data source reads this array.
    m_liveProgramArr = rows;
    m_middleTableView->reloadData();
    if (!rows.isEmpty()) {
        selectFirstRow(m_middleTableView, int(rows.size()));
        m_middleLb->hide();
        return;
    }
    if (emptyText)
        m_middleLb->setText(*emptyText);
    m_middleLb->show();
}

bool YROiPhoneTVSecondVC::requestProgrammeOf(const LiveChannelListModel& channel, bool needsToken)
{
    // Regional guides need no token; portal guides need one only when needsToken is set.
    if (isSouth(channel)) {
        getSouthCurrentEventListDataNetworkRequestByChanId(channel.channelIdJson);
    } else if (!needsToken || tokenStr()) {
        getCurrentEventListDataNetworkRequestById(channel.channelIdJson);
    } else {
        // Asked when the token comes; a reply to a guide asked before is of another channel.
        ++m_programmeGeneration;
        m_guideAwaitsToken = true;
        return false;
    }
    return true;
}

void YROiPhoneTVSecondVC::getChannelListDataNetworkRequest(const QString& token)
{
    // Portal channel list under a token; a reply without a non-empty servicelist is ignored and
    // leaves the shown list in place.
    LivePortal::postChannelList(this, token, [this](const QJsonValue& reply, bool) {
        if (isLeaving())
            return;
        const auto servicelist = Json::array(reply, QStringLiteral("servicelist"));
        if (!servicelist || servicelist->isEmpty())
            return;
        const QList<LiveChannelListModel> channels = LivePortal::portalChannelsOf(reply);
        // The cache keeps the raw servicelist array, while the screen shows the list filtered by
        // category.
        LiveChannelCatalog::writePortalCache(m_backTpye, *servicelist);
        showChannelList(parseDataByArr(channels));
        // This guide is asked directly, without requestProgrammeOf's token check.
        if (!m_liveKeepDataArr.isEmpty())
            getCurrentEventListDataNetworkRequestById(m_liveKeepDataArr.first().channelIdJson);
    });
}

QList<LiveChannelListModel> YROiPhoneTVSecondVC::parseDataByArr(const QList<LiveChannelListModel>& channels) const
{
    return LiveChannelCatalog::filteredByCategory(channels, m_backTpye);
}

void YROiPhoneTVSecondVC::getChannelListDataNetworkRequestByType(const QString& type)
{
    // Set before the request so retryChannelList skips while this request is pending; the reply
    // clears it first, even when the screen is leaving.
    m_channelListInFlight = true;
    LiveChannelCatalog::requestChannelList(this, type, [this](const QJsonValue& reply,
                                                              const std::optional<NetWorkError>& error) {
        m_channelListInFlight = false;
        if (isLeaving())
            return;
        // Kept so that a cover tap with no channel can tell the user the list failed.
        m_channelListOut = NetWorkRequest::isFailedReply(reply, error);
        if (m_channelListOut) {
            // The list shown (a stored one, or none) stays until one comes.
            m_channelListRetry->failed(LiveChannelCatalog::channelListUrl());
            return;
        }
        m_channelListRetry->succeeded();
        // A reply that arrived but does not report success stops here, after the retry state is
        // cleared, and leaves the shown list in place.
        if (!LiveChannelCatalog::isSuccess(reply))
            return;
        const QList<LiveChannelListModel> channels = parseDataDic(reply);
        // A reply that lists no channel shows so, but does not replace the stored list.
        if (!channels.isEmpty())
            LiveChannelCatalog::writeCache(m_backTpye, channels);
        showChannelList(channels);
        if (!channels.isEmpty())
            requestProgrammeOf(channels.first(), false);
    });
}

QList<LiveChannelListModel> YROiPhoneTVSecondVC::parseDataDic(const QJsonValue& reply) const
{
    return LiveChannelCatalog::channelsOf(reply);
}

void YROiPhoneTVSecondVC::initDataArr()
{
    m_liveProgramArr.clear();
    // Play requests are allowed from the start.
    m_isClickPlayerButton = true;
    // The stored list is read off the main thread and shows a moment later, unless a list from
    // the back end has come meanwhile.
    const quint64 shown = m_channelListsShown;
    LiveChannelCatalog::readCacheInBackground(
        m_backTpye, this, [this, shown](std::optional<QList<LiveChannelListModel>> cached) {
            // If m_channelListsShown has moved since the read began, a back-end list is already on
            // screen and the cached one is dropped.
            if (!cached || isLeaving() || m_channelListsShown != shown)
                return;
            showChannelList(*cached);
            // The status label stays visible until a guide with rows hides it.
            m_middleLb->show();
        });
}

void YROiPhoneTVSecondVC::showChannelList(const QList<LiveChannelListModel>& channels)
{
    // Bumped for every list shown; the background cache read compares against this count.
    ++m_channelListsShown;
    // Three arrays: m_liveKeepDataArr keeps the order as received, m_liveChannelNewDataArr holds
    // the flow view's order (rotated after a tap), and m_leftChannelDataArr holds the table's
    // order.
    m_liveKeepDataArr = channels;
    m_liveChannelNewDataArr = channels;
    // A new cover flow starts at the first channel, as the table's selection does.
    rebuildFlowView();
    m_flowView->reloadData();
    m_leftChannelDataArr = channels;
    m_leftTableView->reloadData();
    selectFirstRow(m_leftTableView, int(channels.size()));
}

void YROiPhoneTVSecondVC::selectFirstRow(TableView* table, int rows)
{
    // An empty table gets no selection.
    if (rows > 0)
        table->selectRowAtIndexPath(IndexPath::forRow(0, 0), true, TableView::ScrollPosition::Bottom);
}

// ---------------------------------------------------------------------------------------------
// Tables

int YROiPhoneTVSecondVC::numberOfRowsInSection(TableView* tableView, int)
{
    // Both tables use this screen as data source; the table passed in decides which array counts,
    // and any other table gets 0 rows.
    if (tableView == m_leftTableView)
        return int(m_leftChannelDataArr.size());
    if (tableView == m_middleTableView)
        return int(m_liveProgramArr.size());
    return 0;
}

TableViewCell* YROiPhoneTVSecondVC::cellForRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    if (tableView == m_leftTableView) {
        // The selected-row picture is set only on a new cell; reused cells keep the picture they
        // already have.
        auto* cell = tableView->dequeueReusableCell<YROiPhoneTVSecondCell>(kChannelCellId);
        if (!cell) {
            cell = new YROiPhoneTVSecondCell(TableViewCell::Style::Default, kChannelCellId);
            auto* selected = new ImageView;
            selected->setImage(Resources::image(QStringLiteral("bg_nav_xuanzhong")));
            cell->setSelectedBackgroundView(selected);
        }
        // QList::value returns a default model for a row past the end, so a stale row index gives
        // empty fields.
        const LiveChannelListModel channel = m_leftChannelDataArr.value(path.row());
        RemoteImageLoader::setImageWithUrl(cell->iconImg(), urlOf(channel.channelImageLink),
                                           Resources::image(QStringLiteral("defualt_liveIcon")));
        // An absent name becomes empty text; getText also lays the label out by the name's length.
        cell->getText(channel.channelName.value_or(QString()));
        return cell;
    }
    if (tableView == m_middleTableView) {
        auto* cell = tableView->dequeueReusableCell<YROiPhoneTVMiddleCell>(kProgrammeCellId);
        if (!cell) {
            // Made at the table's width, because the cell lays itself out once, in its
            // constructor.
            cell = new YROiPhoneTVMiddleCell(tableView->width(), kProgrammeCellId);
            auto* selected = new ImageView;
            selected->setImage(Resources::image(QStringLiteral("line3")));
            cell->setSelectedBackgroundView(selected);
        }
        const LiveListModel row = m_liveProgramArr.value(path.row());
        // Absent times show as empty; for example, a start of "19:00" with no end gives "19:00-".
        cell->timeLb()->setText(QStringLiteral("%1-%2").arg(row.liveListStartTime.value_or(QString()),
                                                             row.liveListEndTime.value_or(QString())));
        cell->tvNameLb()->setText(row.liveListEventName.value_or(QString()));
        return cell;
    }
    return nullptr;
}

QList<LiveChannelListModel> YROiPhoneTVSecondVC::rotatedFrom(const QList<LiveChannelListModel>& channels,
                                                             qsizetype row)
{
    // Row 0, a negative row or a row past the end leaves the list unchanged.
    if (row <= 0 || row >= channels.size())
        return channels;
    // For example, five channels and row 2 give the order [2, 3, 4, 0, 1], so the tapped channel
    // becomes the first page.
    return channels.mid(row) + channels.mid(0, row);
}

void YROiPhoneTVSecondVC::didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    if (tableView != m_leftTableView)
        return;
    // A new flow view shows the rotated list from page 0, which is the tapped channel.
    rebuildFlowView();
    m_liveChannelNewDataArr = rotatedFrom(m_leftChannelDataArr, path.row());
    m_flowView->reloadData();
    // The table's array returns to the received order, so row indices keep matching what the table
    // shows.
    m_leftChannelDataArr = m_liveKeepDataArr;
    if (m_liveChannelNewDataArr.isEmpty()) {
        m_middleLb->show();
        return;
    }
    // A guide that is actually sent is marked as tap-asked, so its failure gets reported. A guide
    // put off for the token is not sent yet, and a guest login that has failed is reported at
    // once.
    if (requestProgrammeOf(m_liveChannelNewDataArr.first(), true))
        m_guideAskedByTap = m_programmeGeneration;
    else if (isGuestLoginOut())
        tellNetworkFailure();
}

// ---------------------------------------------------------------------------------------------
// Cover flow

qint64 YROiPhoneTVSecondVC::numberOfPagesInFlowView(SBPageFlowView*)
{
    return m_liveChannelNewDataArr.size();
}

QSizeF YROiPhoneTVSecondVC::sizeForPageInFlowView(SBPageFlowView*)
{
    const double height = 0.55 * newSCREENH;
    // Page width by screen width: 667 gives 205, 736 gives 227, and any other width gives a square
    // with the page height.
    if (newSCREENW == 667)
        return QSizeF(205, height);
    if (newSCREENW == 736)
        return QSizeF(227, height);
    return QSizeF(height, height);
}

View* YROiPhoneTVSecondVC::flowView(SBPageFlowView*, qint64 index)
{
    // Each page is a new image view showing the channel poster, or a placeholder when the link is
    // absent, with a play badge on top.
    auto* page = new ImageView;
    page->setObjectName(QStringLiteral("coverPage"));
    page->setClipsToBounds(true);
    if (index >= 0 && index < m_liveChannelNewDataArr.size())
        RemoteImageLoader::setImageWithUrl(page, urlOf(m_liveChannelNewDataArr.at(index).channelPosterLink),
                                           Resources::image(QStringLiteral("defualtliveBg")));
    const double h = 0.55 * newSCREENH;
    // The 50x50 badge is centred vertically and sits 10 right of the horizontal middle of a square
    // page of side h.
    auto* badge = new ImageView(QRectF(h / 2 + 10 - 25, h / 2 - 25, 50, 50), page);
    badge->setObjectName(QStringLiteral("playBadge"));
    badge->setImage(Resources::image(QStringLiteral("btn_bofang")));
    badge->show();
    return page;
}

void YROiPhoneTVSecondVC::didReloadData(View* cell, qint64 index)
{
    // Refreshes the poster of an existing page; a view that is not an ImageView, or an index
    // outside the list, is ignored.
    auto* page = qobject_cast<ImageView*>(cell);
    if (!page || index < 0 || index >= m_liveChannelNewDataArr.size())
        return;
    RemoteImageLoader::setImageWithUrl(page, urlOf(m_liveChannelNewDataArr.at(index).channelPosterLink),
                                       Resources::image(QStringLiteral("defualtliveBg")));
}

void YROiPhoneTVSecondVC::didScrollToPage(qint64 index, SBPageFlowView*)
{
    // The page is recorded even when out of range; a guide is asked only for a page that has a
    // channel, and it waits for the token when needed.
    m_currentPage = index;
    if (index >= 0 && index < m_liveChannelNewDataArr.size())
        requestProgrammeOf(m_liveChannelNewDataArr.at(index), true);
}

void YROiPhoneTVSecondVC::didSelectItemAtIndex(qint64 index, SBPageFlowView*)
{
    // The quality choice is reset first, even when nothing ends up being played.
    if (panel())
        panel()->resetQuality();
    if (index < 0 || index >= m_liveChannelNewDataArr.size()) {
        // No channel to tune: the list could not be had.
        if (m_channelListOut)
            tellNetworkFailure();
        return;
    }
    const LiveChannelListModel channel = m_liveChannelNewDataArr.at(index);
    if (isSouth(channel)) {
        // m_isClickPlayerButton lets out one play request at a time; both reply handlers set it
        // back to true.
        if (m_isClickPlayerButton) {
            m_isClickPlayerButton = false;
            getSouthPlayUrlDataNetworkRequestByChanId(channel.channelIdJson);
        }
        return;
    }
    // Portal channels cannot be played before the token comes; the user is told only when the
    // guest login has failed.
    if (!tokenStr()) {
        if (isGuestLoginOut())
            tellNetworkFailure();
        return;
    }
    if (m_isClickPlayerButton) {
        m_isClickPlayerButton = false;
        getPlayUrlDataNetworkRequestById(channel.channelIdJson);
    }
}
