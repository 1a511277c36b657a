#pragma once

#include "LiveChannelListModel.h"
#include "LiveListModel.h"
#include "LivePlayerScreen.h"
#include "SBPageFlowView.h"
#include "SBPageFlowViewDataSource.h"
#include "SBPageFlowViewDelegate.h"
#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Button;
class ImageView;
class Label;
class OutageRetry;
class TableView;

// The live channel screen: one category of channels, chosen by its label. On the left the
// category's channel table; on the right the channels' posters in a looping cover flow, a bar of
// the week days and the programme guide of the channel in view. A tap on the centre poster tunes
// that channel (through the live-TV portal, or the regional live source for regional channels)
// and plays it in a player that covers the screen, with the channel name, a back button and a
// quality menu of the stream's variants on its top bar. It dismisses itself from its own back
// button.
//
// Play requests (a portal channel's, or a regional channel's stream) and programme guides are
// numbered: a reply to an older one than the last sent is dropped, so the name, the picture and
// the guide on screen belong to the last channel chosen. Once the screen leaves, no late reply
// has any effect.
//
// What a back end could not give while it was out of reach comes by itself once it is back: a
// channel list or a guide whose request failed (no reply, or none that reads) is asked again
// (OutageRetry: at once when the address answers another request, else after a pause), and so
// is the guest login (LivePlayerScreen). The guide asked again is that of the channel in view
// then; a portal guide held back for want of a guest token is asked once the token comes, and the
// status under the guide no longer says that the login failed ("节目列表获取异常"). A tap
// that cannot tune for want of what is missing, a play request that gets no reply and a chosen
// channel whose guide cannot come say "请检查网络情况".
class YROiPhoneTVSecondVC : public LivePlayerScreen,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public SBPageFlowViewDataSource,
                            public SBPageFlowViewDelegate
{
    Q_OBJECT
public:
    explicit YROiPhoneTVSecondVC(QWidget* parent = nullptr);
    ~YROiPhoneTVSecondVC() override;

    // The category label ("全国", "央视", "卫视", "地方台"; anything else lists "全国"), also the
    // screen's title and the name of its cache.
    void setBackTpye(const QString& backTpye);
    QString backTpye() const { return m_backTpye; }

    // --- state ---
    QList<LiveChannelListModel> leftChannelDataArr() const { return m_leftChannelDataArr; }
    QList<LiveChannelListModel> liveChannelNewDataArr() const { return m_liveChannelNewDataArr; }
    QList<LiveChannelListModel> liveKeepDataArr() const { return m_liveKeepDataArr; }
    QList<LiveListModel> liveProgramArr() const { return m_liveProgramArr; }
    bool isClickPlayerButton() const { return m_isClickPlayerButton; }
    // Today's week day, 1 Sunday to 7 Saturday, taken when the screen is made.
    int weekDay() const { return m_weekDay; }
    qint64 currentPage() const { return m_currentPage; }
    // Whether the channel list, or the guide of the channel in view, is due to be asked again.
    bool isChannelListRetrying() const;
    bool isGuideRetrying() const;

    // --- views ---
    TableView* leftTableView() const { return m_leftTableView; }
    TableView* middleTableView() const { return m_middleTableView; }
    SBPageFlowView* flowView() const { return m_flowView; }
    Label* middleLb() const { return m_middleLb; }
    Button* backButton() const { return m_backButton; }
    Button* starButton() const { return m_starButton; }
    Button* currentButton() const { return m_currentButton; }

    // --- actions ---
    void gobackAction();
    void liveDayListAction(Button* sender);
    // The back button on the player's top bar.
    void Action();
    // The quality button.
    void movieEpisodePlayAction();

    // --- requests ---
    // Channel ids go to the portal in the type the channel list holds them in.
    void getPlayUrlDataNetworkRequestById(const QJsonValue& channelId);
    void getCurrentEventListDataNetworkRequestById(const QJsonValue& channelId);
    void getSouthPlayUrlDataNetworkRequestByChanId(const QJsonValue& channelId);
    void getSouthCurrentEventListDataNetworkRequestByChanId(const QJsonValue& channelId);
    // The portal's own channel list, filtered to the category (nothing on the screen sends it).
    void getChannelListDataNetworkRequest(const QString& token);
    QList<LiveChannelListModel> parseDataByArr(const QList<LiveChannelListModel>& channels) const;
    void getChannelListDataNetworkRequestByType(const QString& type);
    QList<LiveChannelListModel> parseDataDic(const QJsonValue& reply) const;
    void initDataArr();

    // --- tables ---
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path) override;

    // --- cover flow ---
    qint64 numberOfPagesInFlowView(SBPageFlowView* flowView) override;
    QSizeF sizeForPageInFlowView(SBPageFlowView* flowView) override;
    View* flowView(SBPageFlowView* flowView, qint64 index) override;
    void didReloadData(View* cell, qint64 index) override;
    void didScrollToPage(qint64 index, SBPageFlowView* flowView) override;
    void didSelectItemAtIndex(qint64 index, SBPageFlowView* flowView) override;

    // The cover flow's order for a choice of row: the reply-order list from that row on, then
    // the rows before it.
    static QList<LiveChannelListModel> rotatedFrom(const QList<LiveChannelListModel>& channels, qsizetype row);
    // The week-day titles for a screen width.
    static QStringList weekDayTitles(double screenWidth);

    static constexpr int rightAreaTag = 12345;
    static constexpr int weekDayTagBase = 1000;

protected:
    void viewDidLoad() override;
    void guestLoginGaveNoToken() override;
    void guestLoginGaveToken() override;
    void playRequestFailed() override;

private:
    void getCurrentWeek();
    void initBaseViewUI();
    void initLeftUI();
    void initRightUI();
    void rebuildFlowView();
    void showChannelList(const QList<LiveChannelListModel>& channels);
    // Asks for the programme guide of a channel: the regional page for a regional channel, the
    // portal's guide otherwise (only with a guest token unless told otherwise; without one it is
    // asked when the token comes). False when it was held back for want of the token.
    bool requestProgrammeOf(const LiveChannelListModel& channel, bool needsToken);
    // A guide's reply to request generation: a failed one is asked again, and told when a tap
    // of the user's asked for it.
    void programmeArrived(quint64 generation, const QString& url, bool failed, const QList<LiveListModel>& rows,
                          const std::optional<QString>& emptyText);
    void showProgramme(const QList<LiveListModel>& rows, const std::optional<QString>& emptyText);
    // The channel of the centre page, if there is one.
    std::optional<LiveChannelListModel> channelInView() const;
    void retryChannelList();
    void retryGuide();
    void tellNetworkFailure();
    void selectFirstRow(TableView* table, int rows);
    static bool isSouth(const LiveChannelListModel& channel);

    QString m_backTpye;
    QList<LiveChannelListModel> m_leftChannelDataArr;
    QList<LiveChannelListModel> m_liveChannelNewDataArr;
    QList<LiveChannelListModel> m_liveKeepDataArr;
    QList<LiveListModel> m_liveProgramArr;
    bool m_isClickPlayerButton = true;
    int m_weekDay = 1;
    qint64 m_currentPage = 0;
    // Number of the last programme request sent.
    quint64 m_programmeGeneration = 0;
    // Channel lists shown so far (the stored list shows only before any other).
    quint64 m_channelListsShown = 0;
    std::unique_ptr<OutageRetry> m_channelListRetry;
    std::unique_ptr<OutageRetry> m_guideRetry;
    bool m_channelListInFlight = false;
    // The last channel-list request got no reply.
    bool m_channelListOut = false;
    // The guide of the channel in view waits for the guest token.
    bool m_guideAwaitsToken = false;
    // The guide request a tap on a channel row asked for (its generation).
    quint64 m_guideAskedByTap = 0;

    ImageView* m_leftPanel = nullptr;
    Button* m_backButton = nullptr;
    Label* m_titleLabel = nullptr;
    TableView* m_leftTableView = nullptr;
    ImageView* m_rightArea = nullptr;
    QPointer<SBPageFlowView> m_flowView;
    QList<Button*> m_weekDayButtons;
    Button* m_starButton = nullptr;
    Button* m_currentButton = nullptr;
    TableView* m_middleTableView = nullptr;
    Label* m_middleLb = nullptr;
};
