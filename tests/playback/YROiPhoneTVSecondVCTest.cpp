// The live channel screen against the loopback back end, portal and regional source; the
// streams are ffmpeg-made HLS played by the real media engine.
#include "LiveScreenFixture.h"

#include "FMGVideoPlayView.h"
#include "JYMaskView.h"
#include "LiveChannelCatalog.h"
#include "LogCapture.h"
#include "NonRecords.h"
#include "OutageRetry.h"
#include "PeerSettle.h"
#include "RecordLimit.h"
#include "SBPageFlowView.h"
#include "TestMedia.h"
#include "TestWidgets.h"
#include "YROiPhoneTVMiddleCell.h"
#include "YROiPhoneTVSecondCell.h"
#include "YROiPhoneTVSecondVC.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"
#include "time/ManualClock.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"
#include "window/Toast.h"
#include "window/Window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimeZone>

#include <functional>

namespace {

class YROiPhoneTVSecondVCTest : public LiveScreenTest
{
protected:
    YROiPhoneTVSecondVC* open(const QString& label)
    {
        auto* screen = new YROiPhoneTVSecondVC;
        screen->setBackTpye(label);
        guarded = present(screen);
        return screen;
    }
    // Opens a category and waits until its list and the guest token have come.
    YROiPhoneTVSecondVC* openLoaded(const QString& label, int channels)
    {
        YROiPhoneTVSecondVC* screen = open(label);
        EXPECT_TRUE(waitFor([&] {
            return screen->leftChannelDataArr().size() == channels && screen->tokenStr().has_value();
        }));
        flushEvents();
        return screen;
    }
    static QStringList channelNames(YROiPhoneTVSecondVC* screen, const QList<LiveChannelListModel>& list)
    {
        QStringList names;
        for (const LiveChannelListModel& channel : list)
            names << channel.channelName.value_or("-");
        return names;
    }
    static QStringList tableNames(YROiPhoneTVSecondVC* screen)
    {
        QStringList names;
        TableView* table = screen->leftTableView();
        table->layoutIfNeeded();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto* cell = qobject_cast<YROiPhoneTVSecondCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
            names << (cell ? cell->tvNameLb()->text() : QStringLiteral("?"));
        }
        return names;
    }
    static QList<int> pageTags(YROiPhoneTVSecondVC* screen)
    {
        screen->flowView()->layoutIfNeeded();
        QList<int> tags;
        for (View* cell : screen->flowView()->inUseCells())
            tags << tag(cell);
        return tags;
    }
    static void tapCentrePage(YROiPhoneTVSecondVC* screen)
    {
        screen->flowView()->layoutIfNeeded();
        tap(screen->flowView()->scrollView());
    }
    // The cover flow scrolled one page on and come to rest.
    static void scrollOnePage(YROiPhoneTVSecondVC* screen)
    {
        ScrollView* scroll = screen->flowView()->scrollView();
        scroll->setContentOffset(QPointF(2 * scroll->width(), 0));
        screen->flowView()->scrollViewDidEndDecelerating();
    }
    static void tapRow(TableView* table, int row)
    {
        table->layoutIfNeeded();
        tap(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
    }
    static QStringList programmeTitles(YROiPhoneTVSecondVC* screen)
    {
        QStringList titles;
        for (const LiveListModel& row : screen->liveProgramArr())
            titles << row.liveListEventName.value_or("-");
        return titles;
    }
    bool firstFrame(YROiPhoneTVSecondVC* screen)
    {
        return waitFor([&] { return screen->fmVideoPlayer()->playerLayer()->framesRendered() > 0; });
    }
    bool pictureOfSize(YROiPhoneTVSecondVC* screen, QSize size)
    {
        return waitFor([&] { return screen->fmVideoPlayer()->player()->videoSize() == size; });
    }
    QString variantUrl(int n) const { return portal.variantsUrl() + '/' + TestMedia::variantPath(n); }
    // A portal channel whose play link is a master playlist of the test variants.
    QString addPlayableChannel(const QString& id, const QString& name, int variants)
    {
        const QString playLink =
            portal.servePlaylist(id + ".m3u8", TestMedia::masterPlaylist(variants, portal.variantsUrl()));
        portal.addChannel(id, name, playLink);
        return playLink;
    }
    void serveMedia()
    {
        ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
        ASSERT_TRUE(TestMedia::variantsAvailable()) << TestMedia::errorText().toStdString();
        portal.serveMedia();
    }
    int guideRequests() const { return int(portal.peer().requestsTo(FakeLivePortal::currentEventListPath()).size()); }
    int playRequests() const { return int(portal.peer().requestsTo(FakeLivePortal::tvPlayPath()).size()); }

    // The texts of the toasts on the screen, which are then taken away.
    static QStringList takeToasts(YROiPhoneTVSecondVC* screen)
    {
        QStringList texts;
        for (Toast* toast : screen->findChildren<Toast*>()) {
            texts << toast->text();
            delete toast;
        }
        return texts;
    }
    static QString networkText() { return QStringLiteral("请检查网络情况"); }
    // Every back end of the live screen away, or back.
    void backEndsAway()
    {
        backEnd.goAway();
        portal.peer().goAway();
        south.peer().goAway();
    }
    void backEndsBack()
    {
        ASSERT_TRUE(backEnd.comeBack());
        ASSERT_TRUE(portal.peer().comeBack());
        ASSERT_TRUE(south.peer().comeBack());
    }

    QPointer<YROiPhoneTVSecondVC> guarded;
};

TEST_F(YROiPhoneTVSecondVCTest, ACategoryOpensWithItsListCacheAndTheFirstChannelsGuide)
{
    answerChannelList(channelListReply({portalChannel(601, "CCTV-1"), portalChannel("602", "CCTV-2")},
                                       {southChannel("0123", "南方卫视")}));
    portal.setProgramme("601", {{"19:00", "新闻联播"}, {"19:30", "焦点访谈"}});
    YROiPhoneTVSecondVC* screen = open("央视");
    ASSERT_TRUE(waitFor([&] { return screen->liveProgramArr().size() == 2; }));

    const auto lists = backEnd.requestsTo(channelListPath());
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(paramTextOf(lists[0]), QStringLiteral("type=2"));
    EXPECT_EQ(findByName<Label>(screen, "titleLabel")->text(), QStringLiteral("央视"));

    const QStringList names = {"CCTV-1", "CCTV-2", "南方卫视"};
    EXPECT_EQ(tableNames(screen), names);
    EXPECT_EQ(channelNames(screen, screen->liveKeepDataArr()), names);
    EXPECT_EQ(channelNames(screen, screen->liveChannelNewDataArr()), names);
    EXPECT_EQ(screen->leftTableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    EXPECT_EQ(pageTags(screen), (QList<int>{52, 50, 51}));

    // The first channel's guide, asked with the id in the type the list gave it.
    ASSERT_EQ(guideRequests(), 1);
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::currentEventListPath())[0],
              (QJsonObject{{"id", 601}, {"terminal_type", "1"}, {"count", "100"}}));
    EXPECT_EQ(programmeTitles(screen), (QStringList{"新闻联播", "焦点访谈"}));
    screen->middleTableView()->layoutIfNeeded();
    auto* row = qobject_cast<YROiPhoneTVMiddleCell*>(screen->middleTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->timeLb()->text(), QStringLiteral("19:00-19:00"));
    EXPECT_EQ(row->tvNameLb()->text(), QStringLiteral("新闻联播"));
    EXPECT_FALSE(screen->middleLb()->isVisible());

    // The guest login sent the device identifier; the channels are kept for the next opening.
    ASSERT_EQ(portal.bodiesTo(FakeLivePortal::guestLoginPath()).size(), 1);
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::guestLoginPath())[0].value("deviceID").toString().size(), 36);
    const auto cached = LiveChannelCatalog::readCache("央视");
    ASSERT_TRUE(cached);
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*cached), screen->liveKeepDataArr());
}

TEST_F(YROiPhoneTVSecondVCTest, UnselectedRowsShowTheDarkScreenThroughTheirWhiteText)
{
    answerChannelList(channelListReply({portalChannel(601, "CCTV-1"), portalChannel("602", "CCTV-2")}, {}));
    portal.setProgramme("601", {{"19:00", "新闻联播"}, {"19:30", "焦点访谈"}});
    YROiPhoneTVSecondVC* screen = open("央视");
    ASSERT_TRUE(waitFor([&] { return screen->liveProgramArr().size() == 2; }));
    screen->leftTableView()->layoutIfNeeded();
    screen->middleTableView()->layoutIfNeeded();
    const QImage picture = screen->grab().toImage();
    // Beside the logo box of the second channel row, and left of the second programme's time.
    const struct
    {
        TableView* table;
        QPoint point;
    } unselected[] = {{screen->leftTableView(), QPoint(4, 90)}, {screen->middleTableView(), QPoint(4, 45)}};
    for (const auto& where : unselected) {
        SCOPED_TRACE(where.table->objectName().toStdString());
        const QColor colour = picture.pixelColor(where.table->mapTo(screen, where.point));
        EXPECT_LT(colour.lightness(), 100) << colour.name().toStdString();
    }
}

TEST_F(YROiPhoneTVSecondVCTest, ASecondOpeningShowsTheStoredListBeforeAnyReply)
{
    answerChannelList(channelListReply({portalChannel("631", "湖南卫视"), portalChannel("632", "浙江卫视")}));
    YROiPhoneTVSecondVC* first = openLoaded("卫视", 2);
    // Its first channel's guide, asked when the list came.
    ASSERT_TRUE(waitFor([&] { return guideRequests() == 1; }));
    first->gobackAction();
    advance(1000);
    ASSERT_TRUE(guarded.isNull());

    // The back end now fails, late.
    answerChannelList(QJsonObject{{"status", 1}});
    backEnd.hold(channelListPath());
    const int guides = guideRequests();
    YROiPhoneTVSecondVC* second = open("卫视");
    // Read off the main thread, the stored list shows a moment later.
    ASSERT_TRUE(waitFor([&] { return tableNames(second) == QStringList{"湖南卫视", "浙江卫视"}; }));
    EXPECT_EQ(second->leftTableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    EXPECT_TRUE(second->middleLb()->isVisible());
    EXPECT_EQ(second->middleLb()->text(), QStringLiteral("获取节目列表中..."));
    EXPECT_EQ(guideRequests(), guides);  // none for a stored list

    ASSERT_TRUE(waitFor([&] { return backEnd.heldCount(channelListPath()) == 1; }));
    backEnd.releaseHeld(channelListPath());
    ASSERT_TRUE(waitFor([&] { return second->tokenStr().has_value(); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(tableNames(second), (QStringList{"湖南卫视", "浙江卫视"}));
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*LiveChannelCatalog::readCache("卫视")).size(), 2);
}

// The stored list keeps what the list reads, whatever else a reply carries; a file of an earlier
// version, which kept the whole reply, still opens the category.
TEST_F(YROiPhoneTVSecondVCTest, TheStoredListKeepsOnlyTheChannelsAndAWholeReplyStoredEarlierStillLoads)
{
    const QString unused(5 * 1024 * 1024, u'x');
    QJsonObject earlier = channelListReply({portalChannel("601", "CCTV-1")}, {southChannel("7", "南方卫视")});
    earlier.insert("unused", unused);
    const QString file = LiveChannelCatalog::cachePath("all.plist");
    ASSERT_TRUE(Storage::ensureFolder(Storage::documentsPath()));
    ASSERT_TRUE(PropertyList::writeFile(file, earlier.toVariantMap()));
    ASSERT_GT(QFileInfo(file).size(), unused.size());

    QJsonObject reply = channelListReply({portalChannel(602, "CCTV-2"), portalChannel("603", "CCTV-3")},
                                         {southChannel("8", "广州台")});
    reply.insert("unused", unused);
    answerChannelList(reply);
    backEnd.hold(channelListPath());
    YROiPhoneTVSecondVC* screen = open("全国");
    ASSERT_TRUE(waitFor([&] { return tableNames(screen) == QStringList{"CCTV-1", "南方卫视"}; }));
    EXPECT_TRUE(screen->middleLb()->isVisible());

    ASSERT_TRUE(waitFor([&] { return backEnd.heldCount(channelListPath()) == 1; }));
    backEnd.releaseHeld(channelListPath());
    ASSERT_TRUE(waitFor([&] { return screen->leftChannelDataArr().size() == 3; }));
    BackgroundFileWriter::shared().waitForAll();
    EXPECT_LT(QFileInfo(file).size(), 4096);
    const auto stored = LiveChannelCatalog::readCache("全国");
    ASSERT_TRUE(stored);
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*stored), screen->liveKeepDataArr());
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*stored).first().channelIdJson, QJsonValue(602));
}

TEST_F(YROiPhoneTVSecondVCTest, ChannelZeroPlaysToItsFirstFrameAndTheMenuSwitchesVariants)
{
    serveMedia();
    const QString playLink = addPlayableChannel("601", "CCTV-1", 3);
    answerChannelList(channelListReply({portalChannel(601, "CCTV-1"), portalChannel("602", "CCTV-2")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 2);
    EXPECT_FALSE(screen->episodePlayTypeBtn()->isVisible());

    tapCentrePage(screen);
    ASSERT_TRUE(firstFrame(screen)) << screen->fmVideoPlayer()->player()->errorText().toStdString();
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::tvPlayPath()),
              (QList<QJsonObject>{{{"token", "guest-token"}, {"id", 601}, {"terminal_type", "1"}}}));
    EXPECT_TRUE(screen->fmVideoPlayer()->isVisible());
    EXPECT_EQ(screen->fmVideoPlayer()->geometry(), screen->rect());
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("CCTV-1"));
    EXPECT_TRUE(screen->fmVideoPlayer()->playOrPauseBtn()->isSelected());
    // The last of three variants plays; the menu offers it, the second and the master playlist.
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(3)));
    EXPECT_TRUE(pictureOfSize(screen, TestMedia::variantSize(3)));
    EXPECT_EQ(screen->selectUrlArr(), (QStringList{variantUrl(3), variantUrl(2), playLink}));
    EXPECT_TRUE(screen->episodePlayTypeBtn()->isVisible());
    EXPECT_EQ(screen->episodePlayTypeBtn()->title(), QStringLiteral("畅清"));

    tap(screen->episodePlayTypeBtn());
    EXPECT_TRUE(screen->episodePlayTypeBtn()->isSelected());
    EXPECT_TRUE(screen->blackView()->isVisible());
    EXPECT_EQ(screen->blackView()->parentWidget(), window()->canvas());
    EXPECT_EQ(screen->episodePlayTypeArr(), (QStringList{"畅清", "高清", "自适应"}));
    EXPECT_EQ(screen->episodePlayTypeTableView()->frame(), QRectF(667 - 90, 1, 90, 105));
    EXPECT_EQ(screen->episodePlayTypeTableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));

    tapRow(screen->episodePlayTypeTableView(), 1);
    EXPECT_FALSE(screen->blackView()->isVisible());
    EXPECT_FALSE(screen->episodePlayTypeBtn()->isSelected());
    EXPECT_EQ(screen->episodePlayTypeBtn()->title(), QStringLiteral("高清"));
    EXPECT_EQ(screen->firstPath(), 1);
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(2)));
    EXPECT_TRUE(pictureOfSize(screen, TestMedia::variantSize(2)));
    EXPECT_GT(screen->fmVideoPlayer()->player()->rate(), 0.0);

    // The menu opens on the row now playing; "自适应" plays the master playlist.
    tap(screen->episodePlayTypeBtn());
    EXPECT_EQ(screen->episodePlayTypeTableView()->indexPathForSelectedRow(), IndexPath::forRow(1, 0));
    tapRow(screen->episodePlayTypeTableView(), 2);
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(playLink));
    EXPECT_TRUE(firstFrame(screen));
}

// The live player fills the screen already: its tool bar offers no full-screen toggle. A channel
// has no duration: the bar's time text counts the time the channel has played, over "00:00",
// whole in its bar. (The end-to-end road looks at the bar on a desktop.)
TEST_F(YROiPhoneTVSecondVCTest, TheLivePlayersToolBarHasNoFullScreenToggleAndCountsTheChannelsTime)
{
    serveMedia();
    addPlayableChannel("601", "CCTV-1", 1);
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    tapCentrePage(screen);
    ASSERT_TRUE(firstFrame(screen));
    FMGVideoPlayView* player = screen->fmVideoPlayer();
    click(player);
    advance(FMGVideoPlayView::fadeMs);
    ASSERT_TRUE(player->isShowToolView());
    EXPECT_TRUE(player->playOrPauseBtn()->isVisible());
    EXPECT_FALSE(player->fullScreenBtn()->isVisible());
    EXPECT_FALSE(player->isXuJifull());

    const QRegularExpression played("^00:0[1-9]/00:00$");
    ASSERT_TRUE(waitFor([&] {
        advance(1000);
        return played.match(player->timeLabel()->text()).hasMatch();
    })) << player->timeLabel()->text().toStdString();
    EXPECT_GE(player->player()->currentTime(), 1.0);
    EXPECT_TRUE(player->timeLabel()->isVisible());
    EXPECT_TRUE(showsWholeText(player->timeLabel()));
}

// A master playlist as a server writes it, and what comes of it.
struct ServerMaster
{
    const char* name;
    QString playlist;
    QString opened;         // what the engine is asked to open
    QStringList offered;    // the quality menu's addresses (empty: the button is hidden and the
                            // menu keeps the list it had)
    QSize picture;          // the picture that comes (none: no picture is waited for)
};

TEST_F(YROiPhoneTVSecondVCTest, MastersAsServersWriteThemPlayTheirPictures)
{
    serveMedia();
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    MediaPlayer* player = screen->fmVideoPlayer()->player();

    // Relative to the master (served under /live/), as HLS reads them.
    const QString relative = TestMedia::masterPlaylist(3, QStringLiteral("../variants"));
    // An audio-only rendition listed first (its address would play a picture of variant 1's
    // size), then the pictures, with their codecs.
    QString audioFirst = QStringLiteral("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\n")
        + variantUrl(1) + '\n';
    for (int n : {2, 3})
        audioFirst += QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1,RESOLUTION=%2x%3,"
                                     "CODECS=\"avc1.42c01e,mp4a.40.2\"\n")
                          .arg(n * 1000000)
                          .arg(TestMedia::variantSize(n).width())
                          .arg(TestMedia::variantSize(n).height())
            + variantUrl(n) + '\n';
    // A media playlist of absolute segment addresses where a master was expected.
    QFile live(TestMedia::livePlaylist());
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    QString media;
    for (const QString& line : QString::fromUtf8(live.readAll()).split('\n'))
        media += (line.startsWith(QLatin1String("seg")) ? portal.mediaUrl("live/" + line) : line) + '\n';
    ASSERT_TRUE(media.contains(QLatin1String("#EXTINF")));

    // Each picture differs from the one before, so each case waits for a picture of its own.
    const QList<ServerMaster> cases = {
        {"relative variant addresses", relative, variantUrl(3), {variantUrl(3), variantUrl(2)},
         TestMedia::variantSize(3)},
        // Nothing to choose from: the play link plays.
        {"empty playlist", QString(), QString(), {}, QSize()},
        // The play link itself is the stream.
        {"media playlist", media, QString(), {}, QSize(160, 90)},
        {"audio-only rendition first", audioFirst, variantUrl(3), {variantUrl(3), variantUrl(2)},
         TestMedia::variantSize(3)},
    };
    for (const ServerMaster& c : cases) {
        SCOPED_TRACE(c.name);
        const QString playLink = portal.servePlaylist(QString::fromLatin1(c.name).replace(' ', '-') + ".m3u8", c.playlist);
        portal.addChannel("601", "CCTV-1", playLink);
        const quint64 before = player->itemId();
        const QStringList offeredBefore = screen->selectUrlArr();
        screen->getPlayUrlDataNetworkRequestById(QJsonValue("601"));
        ASSERT_TRUE(waitFor([&] { return player->itemId() != before; }));
        const QString opened = c.opened.isEmpty() ? playLink : c.opened;
        EXPECT_EQ(player->engineAddress(), QUrl(opened).toString(QUrl::FullyEncoded));
        EXPECT_EQ(screen->episodePlayTypeBtn()->isVisible(), !c.offered.isEmpty());
        EXPECT_EQ(screen->selectUrlArr(), c.offered.isEmpty() ? offeredBefore : c.offered + QStringList{playLink});
        if (c.picture.isValid()) {
            EXPECT_TRUE(pictureOfSize(screen, c.picture)) << player->errorText().toStdString();
        }
    }
}

// A master of a hundred thousand variants (near the reply limit) is read whole, off the main
// thread: the rule's choice plays.
TEST_F(YROiPhoneTVSecondVCTest, AMasterOfAHundredThousandVariantsPlaysTheRulesChoice)
{
    serveMedia();
    constexpr int count = 100000;
    QString master = QStringLiteral("#EXTM3U\n");
    master.reserve(count * 80);
    for (int n = 1; n <= count; ++n) {
        master += QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1\n").arg(n, 7, 10, QLatin1Char('0'));
        master += n == 2       ? variantUrl(3)
            : n == count ? variantUrl(2)
                         : portal.peer().url(QStringLiteral("/none/%1.m3u8").arg(n));
        master += '\n';
    }
    const QString playLink = portal.servePlaylist("huge.m3u8", master);
    portal.addChannel("601", "CCTV-1", playLink);
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return screen->fmVideoPlayer()->player()->hasItem(); }));
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(2)));
    EXPECT_EQ(screen->selectUrlArr(), (QStringList{variantUrl(2), variantUrl(3), playLink}));
    EXPECT_TRUE(pictureOfSize(screen, TestMedia::variantSize(2)));
}

TEST_F(YROiPhoneTVSecondVCTest, TwoFastChannelTapsEndOnTheSecondChannel)
{
    serveMedia();
    addPlayableChannel("601", "CCTV-1", 1);
    addPlayableChannel("602", "CCTV-2", 2);
    portal.setProgramme("601", {{"19:00", "一台节目"}});
    portal.setProgramme("602", {{"20:00", "二台节目"}});
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1"), portalChannel("602", "CCTV-2"),
                                        portalChannel("603", "CCTV-3")}));
    // The first channel's playlist and every guide wait until the test lets them go.
    portal.peer().hold("/live/601.m3u8");
    portal.peer().hold(FakeLivePortal::currentEventListPath());
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 3);
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount(FakeLivePortal::currentEventListPath()) == 1; }));

    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount("/live/601.m3u8") == 1; }));
    EXPECT_TRUE(screen->isClickPlayerButton());
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("CCTV-1"));

    // On to the next channel and tap again, before the first one's stream has come.
    scrollOnePage(screen);
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount(FakeLivePortal::currentEventListPath()) == 2; }));
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return playRequests() == 2; })) << "a play request per tap once the first reply came";
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::tvPlayPath())[1].value("id"), QJsonValue("602"));
    ASSERT_TRUE(firstFrame(screen));
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(2)));

    // The late replies of the first channel change nothing.
    portal.peer().releaseHeld(FakeLivePortal::currentEventListPath(), 1);
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"二台节目"}; }));
    portal.peer().releaseHeld(FakeLivePortal::currentEventListPath(), 0);
    portal.peer().releaseHeld("/live/601.m3u8");
    waitFor([] { return false; }, 500);
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("CCTV-2"));
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(variantUrl(2)));
    EXPECT_TRUE(pictureOfSize(screen, TestMedia::variantSize(2)));
    EXPECT_EQ(programmeTitles(screen), QStringList{"二台节目"});
    EXPECT_EQ(screen->selectUrlArr().first(), variantUrl(2));
}

// Runs an action on the main thread just before the first call queued to the application object
// (where the variant choices made off the main thread come back) once the log holds a line.
class BeforeQueuedCallAfterLine : public QObject
{
public:
    BeforeQueuedCallAfterLine(const LogCapture& log, QString line, std::function<void()> action)
        : m_log(log)
        , m_line(std::move(line))
        , m_action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool ran() const { return m_ran; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_ran && watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall
            && m_log.lines().contains(m_line)) {
            m_ran = true;
            m_action();
        }
        return false;
    }

private:
    const LogCapture& m_log;
    QString m_line;
    std::function<void()> m_action;
    bool m_ran = false;
};

// A zap while the variants of the channel before are still being chosen off the main thread:
// that choice comes back after the new play request went out, and is dropped. Nothing of the
// channel before plays while the new one is tuned.
TEST_F(YROiPhoneTVSecondVCTest, AVariantChoiceForAnEarlierZapIsNotPlayed)
{
    const QString earlier = QStringLiteral("http://127.0.0.1:9/earlier/");
    const QString later = QStringLiteral("http://127.0.0.1:9/later/");
    portal.addChannel("601", "CCTV-1", portal.servePlaylist("601.m3u8",
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n" + earlier + "low.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\n" + earlier
            + "high.m3u8\n"));
    const QString laterLink = portal.servePlaylist("602.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n" + later + "only.m3u8\n");
    portal.addChannel("602", "CCTV-2", laterLink);
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1"), portalChannel("602", "CCTV-2")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 2);

    LogCapture log;
    // The first channel's choice counts its two variants on the worker; before it comes back,
    // the user is on the next channel and taps it. Its play reply waits for the test.
    BeforeQueuedCallAfterLine zap(log, QStringLiteral("----:2"), [&] {
        scrollOnePage(screen);
        portal.peer().hold(FakeLivePortal::tvPlayPath());
        tapCentrePage(screen);
    });
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return zap.ran(); }));
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount(FakeLivePortal::tvPlayPath()) == 1; }));
    // Every choice made has come back.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kLong));
    flushEvents();
    EXPECT_EQ(screen->fmVideoPlayer()->urlString(), QString());
    EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());
    EXPECT_TRUE(screen->selectUrlArr().isEmpty());

    portal.peer().stopHolding(FakeLivePortal::tvPlayPath());
    portal.peer().releaseHeld(FakeLivePortal::tvPlayPath());
    ASSERT_TRUE(waitFor([&] { return !screen->fmVideoPlayer()->urlString().isEmpty(); }));
    EXPECT_EQ(screen->fmVideoPlayer()->urlString(), later + "only.m3u8");
    EXPECT_EQ(screen->selectUrlArr(), (QStringList{later + "only.m3u8", laterLink}));
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("CCTV-2"));
}

TEST_F(YROiPhoneTVSecondVCTest, TwoQuickTapsSendOnePlayRequest)
{
    portal.addChannel("601", "CCTV-1", portal.servePlaylist("601.m3u8", ""));
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    portal.peer().hold(FakeLivePortal::tvPlayPath());
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    tapCentrePage(screen);
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount(FakeLivePortal::tvPlayPath()) == 1; }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(playRequests(), 1);
    EXPECT_FALSE(screen->isClickPlayerButton());

    portal.peer().stopHolding(FakeLivePortal::tvPlayPath());
    portal.peer().releaseHeld(FakeLivePortal::tvPlayPath());
    ASSERT_TRUE(waitFor([&] { return screen->isClickPlayerButton(); }));
    screen->Action();
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return playRequests() == 2; }));
}

TEST_F(YROiPhoneTVSecondVCTest, ARegionalChannelPlaysItsSourcesStreamWithoutAMenu)
{
    serveMedia();
    south.addChannel(123, "南方卫视", " " + portal.mediaUrl(TestMedia::livePath()) + "\r\n");
    south.setProgramme(123, {{"2016-06-03 19:30:00", "晚间新闻"}});
    // Early morning in a zone ahead of UTC, where UTC still has the day before.
    clock().setCurrentDateTime(QDateTime(QDate(2016, 6, 3), QTime(7, 0), QTimeZone(8 * 3600)));
    answerChannelList(channelListReply({}, {southChannel("0123", "南方卫视")}));
    YROiPhoneTVSecondVC* screen = openLoaded("地方台", 1);
    ASSERT_TRUE(waitFor([&] { return screen->liveProgramArr().size() == 1; }));
    const auto programme = south.peer().requestsTo(FakeRegionalSource::programPath());
    ASSERT_EQ(programme.size(), 1);
    EXPECT_EQ(programme[0].query.toString(), QStringLiteral("channelId=123&dateTime=2016-06-03"));
    screen->middleTableView()->layoutIfNeeded();
    auto* row = qobject_cast<YROiPhoneTVMiddleCell*>(screen->middleTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->timeLb()->text(), QStringLiteral("19:30-19:30"));

    tapCentrePage(screen);
    ASSERT_TRUE(firstFrame(screen));
    EXPECT_EQ(south.peer().requestsTo(FakeRegionalSource::sourcePath())[0].query.toString(), QStringLiteral("channelId=123"));
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("南方卫视"));
    EXPECT_EQ(screen->fmVideoPlayer()->player()->currentUrl(), QUrl(portal.mediaUrl(TestMedia::livePath())));
    EXPECT_FALSE(screen->episodePlayTypeBtn()->isVisible());
    EXPECT_EQ(playRequests(), 0);
}

TEST_F(YROiPhoneTVSecondVCTest, AddressesThatAreNoWebAddressesAreNeverFetchedOrPlayed)
{
    // A regional stream of a local file, and a portal play link of one.
    const QString secret = dataRoot() + "/secret.m3u8";
    QDir().mkpath(dataRoot());
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n");
    file.close();
    south.addChannel(5, "本地", "file://" + secret);
    portal.addChannel("601", "CCTV-1", "file://" + secret);
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}, {southChannel("5", "本地")}));
    YROiPhoneTVSecondVC* screen = openLoaded("全国", 2);

    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return playRequests() == 1 && screen->isClickPlayerButton(); }));
    scrollOnePage(screen);
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return screen->findChild<Toast*>() != nullptr; }));
    EXPECT_EQ(screen->findChild<Toast*>()->text(), QStringLiteral("获取地址失败"));
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());
    EXPECT_FALSE(screen->fmVideoPlayer()->player()->hasItem());
    EXPECT_EQ(screen->episodePlayLb()->text(), QString());
    EXPECT_TRUE(screen->isClickPlayerButton());
}

struct BrokenReply
{
    const char* name;
    QByteArray body;
};

TEST_F(YROiPhoneTVSecondVCTest, BrokenPortalRepliesShowNothingStale)
{
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    const QList<BrokenReply> plays = {
        {"no serviceinfo", R"({"status":0})"},
        {"serviceinfo of another type", R"({"serviceinfo":[{"playLink":"http://127.0.0.1:9/a.m3u8"}]})"},
        {"playLink not a text", R"({"serviceinfo":{"name":"X","playLink":{"url":"http://127.0.0.1:9/a"}}})"},
        {"not JSON", "<html>busy</html>"},
        {"empty body", ""},
    };
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    for (const BrokenReply& reply : plays) {
        SCOPED_TRACE(reply.name);
        portal.peer().on(FakeLivePortal::tvPlayPath(), Reply::json(reply.body));
        const int before = playRequests();
        tapCentrePage(screen);
        ASSERT_TRUE(waitFor([&] { return playRequests() == before + 1 && screen->isClickPlayerButton(); }));
        EXPECT_EQ(screen->episodePlayLb()->text(), QString());
        EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());
    }
    // No playlist was ever asked for.
    EXPECT_TRUE(portal.peer().requestsTo("/live/a.m3u8").isEmpty());

    const QList<BrokenReply> guides = {
        {"no servicelist", "{}"},
        {"empty serviceinfo", R"({"servicelist":[{"serviceinfo":[]}]})"},
        {"epginfo of another type", R"({"servicelist":[{"serviceinfo":[{"epginfo":"none"}]}]})"},
        {"servicelist of another type", R"({"servicelist":{"serviceinfo":1}})"},
    };
    const Reply good = Reply::json(QJsonObject{{"servicelist", QJsonArray{QJsonObject{{"serviceinfo",
        QJsonArray{QJsonObject{{"epginfo", QJsonArray{QJsonObject{{"eventName", "新闻"}}}}}}}}}}});
    for (const BrokenReply& reply : guides) {
        SCOPED_TRACE(reply.name);
        portal.peer().onSequence(FakeLivePortal::currentEventListPath(), {good, Reply::json(reply.body)});
        screen->getCurrentEventListDataNetworkRequestById(QJsonValue("601"));
        ASSERT_TRUE(waitFor([&] { return screen->liveProgramArr().size() == 1; }));
        screen->getCurrentEventListDataNetworkRequestById(QJsonValue("601"));
        ASSERT_TRUE(waitFor([&] { return screen->liveProgramArr().isEmpty(); }));
        EXPECT_TRUE(screen->middleLb()->isVisible());
        EXPECT_EQ(screen->middleTableView()->numberOfRowsInSection(0), 0);
    }
}

TEST_F(YROiPhoneTVSecondVCTest, RegionalProgrammePagesWithoutRowsSayNoData)
{
    answerChannelList(channelListReply({}, {southChannel("7", "南方")}));
    const QList<BrokenReply> pages = {
        {"shorter than its 8 characters", "abc"},
        {"nothing after them", "12345678"},
        {"an object", "12345678{\"a\":1}"},
        {"an empty list", "12345678[]"},
        {"not JSON", "12345678<html>"},
    };
    for (const BrokenReply& page : pages) {
        SCOPED_TRACE(page.name);
        south.peer().on(FakeRegionalSource::programPath(), Reply::text(page.body));
        YROiPhoneTVSecondVC* screen = openLoaded("地方台", 1);
        ASSERT_TRUE(waitFor([&] { return screen->middleLb()->text() == QStringLiteral("暂无数据"); }));
        EXPECT_TRUE(screen->middleLb()->isVisible());
        EXPECT_TRUE(screen->liveProgramArr().isEmpty());
        screen->gobackAction();
        advance(1000);
    }
}

TEST_F(YROiPhoneTVSecondVCTest, AGuestLoginWithoutTokenLeavesPortalChannelsUntuned)
{
    for (const QByteArray& body : {QByteArray(R"({"token":""})"), QByteArray(R"({"token":null})"), QByteArray("[]")}) {
        SCOPED_TRACE(body.toStdString());
        portal.peer().on(FakeLivePortal::guestLoginPath(), Reply::json(body));
        answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
        YROiPhoneTVSecondVC* screen = open("央视");
        ASSERT_TRUE(waitFor([&] { return screen->middleLb()->text() == QStringLiteral("节目列表获取异常"); }));
        ASSERT_TRUE(waitFor([&] { return screen->leftChannelDataArr().size() == 1; }));
        EXPECT_FALSE(screen->tokenStr());
        screen->episodePlayTypeBtn()->setTitle("高清");
        tapCentrePage(screen);
        waitFor([] { return false; }, 200);
        EXPECT_EQ(playRequests(), 0);
        EXPECT_EQ(screen->episodePlayTypeBtn()->title(), QStringLiteral("畅清"));
        screen->gobackAction();
        advance(1000);
    }
}

TEST_F(YROiPhoneTVSecondVCTest, ChoosingARowRotatesTheReplyOrderIntoTheCoverFlow)
{
    QList<QJsonObject> channels;
    for (int i = 0; i < 5; ++i)
        channels << portalChannel(QString::number(601 + i), QStringLiteral("C%1").arg(i));
    answerChannelList(channelListReply(channels));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 5);
    // The first channel's guide, asked when the list came.
    ASSERT_TRUE(waitFor([&] { return guideRequests() == 1; }));
    const int guides = guideRequests();

    tapRow(screen->leftTableView(), 2);
    EXPECT_EQ(channelNames(screen, screen->liveChannelNewDataArr()), (QStringList{"C2", "C3", "C4", "C0", "C1"}));
    EXPECT_EQ(channelNames(screen, screen->leftChannelDataArr()), (QStringList{"C0", "C1", "C2", "C3", "C4"}));
    EXPECT_EQ(screen->flowView()->currentPageIndex(), 0);
    ASSERT_TRUE(waitFor([&] { return guideRequests() == guides + 1; }));
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::currentEventListPath()).last().value("id"), QJsonValue("603"));
    // The centre page is the chosen channel: a tap tunes it.
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return playRequests() == 1; }));
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::tvPlayPath())[0].value("id"), QJsonValue("603"));

    // A second choice rotates the reply order again, not the rotated one.
    tapRow(screen->leftTableView(), 4);
    EXPECT_EQ(channelNames(screen, screen->liveChannelNewDataArr()), (QStringList{"C4", "C0", "C1", "C2", "C3"}));
    EXPECT_EQ(pageTags(screen), (QList<int>{54, 50, 51}));
}

// The cover flow as a hand moves it: a flick of a third of a poster, a click on the poster
// beside the centre and a notch of the wheel each bring a channel to the centre and show its
// guide; none of them tunes a channel.
TEST_F(YROiPhoneTVSecondVCTest, AFlickAClickBesideAndTheWheelEachShowTheNextChannelsGuide)
{
    portal.setProgramme("601", {{"19:00", "一台节目"}});
    portal.setProgramme("602", {{"20:00", "二台节目"}});
    portal.setProgramme("603", {{"21:00", "三台节目"}});
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1"), portalChannel("602", "CCTV-2"),
                                        portalChannel("603", "CCTV-3")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 3);
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"一台节目"}; }));
    ScrollView* centre = screen->flowView()->scrollView();
    ASSERT_EQ(centre->width(), 205);

    drag(centre, centre->rect().center(), -70, 150);
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"二台节目"}; }));
    EXPECT_EQ(screen->flowView()->currentPageIndex(), 1);

    click(screen->flowView(), centre->geometry().center() + QPoint(centre->width() / 2 + 40, 0));
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"三台节目"}; }));
    EXPECT_EQ(screen->flowView()->currentPageIndex(), 2);

    turnWheel(centre, centre->rect().center(), 1);
    advance(1000);
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"二台节目"}; }));
    EXPECT_EQ(screen->flowView()->currentPageIndex(), 1);
    EXPECT_EQ(playRequests(), 0);
    EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());
}

TEST_F(YROiPhoneTVSecondVCTest, ThePortalsOwnChannelListIsKeptToTheCategory)
{
    // The back end does not answer; the portal's list fills the screen.
    portal.peer().on(FakeLivePortal::channelListPath(), Reply::json(R"({"servicelist":[
        {"serviceinfo":[{"id":"611","name":"其他"},{"id":"11","name":"CCTV-11"}]},
        {"serviceinfo":[{"id":"605","name":"CCTV-5"},{"id":"631","name":"湖南卫视"}]}]})"));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 0);
    ASSERT_TRUE(waitFor([&] { return !backEnd.requestsTo(channelListPath()).isEmpty(); }));
    screen->getChannelListDataNetworkRequest(QStringLiteral("guest-token"));
    ASSERT_TRUE(waitFor([&] { return screen->leftChannelDataArr().size() == 2; }));
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::channelListPath()),
              (QList<QJsonObject>{{{"token", "guest-token"}, {"terminal_type", "1"}, {"lookbackFlag", "2"}, {"type", ""}}}));
    EXPECT_EQ(tableNames(screen), (QStringList{"CCTV-11", "CCTV-5"}));
    EXPECT_EQ(channelNames(screen, screen->liveChannelNewDataArr()), (QStringList{"CCTV-11", "CCTV-5"}));
    EXPECT_EQ(screen->leftTableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    ASSERT_TRUE(waitFor([&] { return guideRequests() == 1; }));
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::currentEventListPath())[0].value("id"), QJsonValue("11"));
    // The portal's "servicelist" is kept under the category's name.
    const QString file = LiveChannelCatalog::cachePath("cctv.plist");
    const auto stored = PropertyList::readFile(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toList().size(), 2);

    // A list that lists nothing changes neither the screen's channels nor the stored list.
    const auto bytes = [&] {
        BackgroundFileWriter::shared().waitForAll();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray storedBytes = bytes();
    const QList<BrokenReply> empty = {
        {"an empty servicelist", R"({"servicelist":[]})"},
        {"no servicelist", R"({"retcode":"0"})"},
        {"servicelist of another type", R"({"servicelist":{"serviceinfo":[]}})"},
        {"not JSON", "<html>busy</html>"},
    };
    for (const BrokenReply& reply : empty) {
        SCOPED_TRACE(reply.name);
        portal.peer().on(FakeLivePortal::channelListPath(), Reply::json(reply.body));
        const int lists = int(portal.peer().requestsTo(FakeLivePortal::channelListPath()).size());
        screen->getChannelListDataNetworkRequest(QStringLiteral("guest-token"));
        ASSERT_TRUE(PeerSettle::waitForRequests(portal.peer(), FakeLivePortal::channelListPath(), lists + 1));
        EXPECT_EQ(tableNames(screen), (QStringList{"CCTV-11", "CCTV-5"}));
        EXPECT_EQ(channelNames(screen, screen->liveChannelNewDataArr()), (QStringList{"CCTV-11", "CCTV-5"}));
        EXPECT_EQ(bytes(), storedBytes);
    }
}

TEST_F(YROiPhoneTVSecondVCTest, AReplyWithoutChannelsEmptiesTheLists)
{
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* first = openLoaded("央视", 1);
    ASSERT_TRUE(waitFor([&] { return guideRequests() == 1; }));
    first->gobackAction();
    advance(1000);

    answerChannelList(channelListReply({}));
    // The reply waits until the stored list, read off the main thread, has shown.
    backEnd.hold(channelListPath());
    YROiPhoneTVSecondVC* screen = open("央视");
    ASSERT_TRUE(waitFor([&] { return screen->leftChannelDataArr().size() == 1; }));
    const int guides = guideRequests();
    ASSERT_TRUE(waitFor([&] { return backEnd.heldCount(channelListPath()) == 1; }));
    backEnd.stopHolding(channelListPath());
    backEnd.releaseHeld(channelListPath());
    ASSERT_TRUE(waitFor([&] { return screen->leftChannelDataArr().isEmpty(); }));
    EXPECT_TRUE(screen->liveChannelNewDataArr().isEmpty());
    EXPECT_EQ(screen->leftTableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(pageTags(screen).isEmpty());
    waitFor([] { return false; }, 200);
    EXPECT_EQ(guideRequests(), guides);
    tapCentrePage(screen);
    EXPECT_EQ(playRequests(), 0);
}

TEST_F(YROiPhoneTVSecondVCTest, TenThousandChannelsListTheFirstOnesWithFewLiveWidgets)
{
    QList<QJsonObject> channels;
    for (int i = 0; i < 10000; ++i)
        channels << portalChannel(i, QStringLiteral("频道%1").arg(i));
    answerChannelList(channelListReply(channels));
    YROiPhoneTVSecondVC* screen = openLoaded("全国", int(RecordLimit::perList));
    EXPECT_EQ(screen->leftChannelDataArr().last().channelName, QStringLiteral("频道%1").arg(RecordLimit::perList - 1));
    screen->leftTableView()->setContentOffset(QPointF(0, 60 * 500));
    screen->leftTableView()->layoutIfNeeded();
    EXPECT_LT(screen->leftTableView()->cellWidgetCount(), 30);
    EXPECT_EQ(screen->flowView()->inUseCells().size() + screen->flowView()->reusableCells().size(), 5);
    scrollOnePage(screen);
    EXPECT_EQ(screen->flowView()->currentPageIndex(), 1);
}

TEST_F(YROiPhoneTVSecondVCTest, OneWeekDayIsHighlightedAtATime)
{
    clock().setCurrentDateTime(QDateTime(QDate(2016, 6, 1), QTime(12, 0)));  // a Wednesday
    answerChannelList(channelListReply({}));
    YROiPhoneTVSecondVC* screen = open("央视");
    EXPECT_EQ(screen->weekDay(), 4);
    const auto highlighted = [&] {
        QStringList titles;
        for (int i = 0; i < 7; ++i) {
            auto* button = findByTag<Button>(screen, 1000 + i + 4);
            if (button && button->isSelected())
                titles << button->title();
        }
        return titles;
    };
    EXPECT_EQ(highlighted(), QStringList{"星期三"});
    EXPECT_EQ(screen->currentButton()->title(), QStringLiteral("星期三"));
    tap(findByTag<Button>(screen, 1000 + 5 + 4));
    EXPECT_EQ(highlighted(), QStringList{"星期五"});
    tap(findByTag<Button>(screen, 1000 + 3 + 4));
    EXPECT_EQ(highlighted(), QStringList{"星期三"});
    tap(findByTag<Button>(screen, 1000 + 0 + 4));
    EXPECT_EQ(highlighted(), QStringList{"星期日"});
    // Nothing is loaded for another day.
    EXPECT_EQ(guideRequests(), 0);
}

TEST_F(YROiPhoneTVSecondVCTest, PagesAndWeekDaysFollowTheScreenWidth)
{
    struct Case
    {
        const char* size;
        QSizeF page;
        const char* sunday;
    };
    for (const Case& c : {Case{"667x375", {205, 206.25}, "星期日"}, Case{"736x414", {227, 227.7}, "星期日"},
                          Case{"568x320", {176, 176}, "星期日"}, Case{"480x320", {176, 176}, "周日"}}) {
        SCOPED_TRACE(c.size);
        setSetting("ScreenSize", c.size);
        auto* screen = new YROiPhoneTVSecondVC;
        const QSizeF page = screen->sizeForPageInFlowView(nullptr);
        EXPECT_DOUBLE_EQ(page.width(), c.page.width());
        EXPECT_DOUBLE_EQ(page.height(), c.page.height());
        EXPECT_EQ(YROiPhoneTVSecondVC::weekDayTitles(screen->screenMetrics().newSCREENW).first(),
                  QString::fromUtf8(c.sunday));
        delete screen;
    }
}

TEST_F(YROiPhoneTVSecondVCTest, ClosingThePlayerClosesTheMenuAndLeavingTakesTheMaskAlong)
{
    serveMedia();
    addPlayableChannel("601", "CCTV-1", 1);
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return screen->episodePlayTypeBtn()->isVisible(); }));
    // One variant: two rows, the variant and the master playlist.
    tap(screen->episodePlayTypeBtn());
    EXPECT_EQ(screen->episodePlayTypeArr(), (QStringList{"畅清", "自适应"}));
    EXPECT_TRUE(screen->episodePlayTypeTableView()->isUserInteractionEnabled());

    tap(screen->playerBackButton());
    EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());
    EXPECT_FALSE(screen->blackView()->isVisible());
    EXPECT_FALSE(screen->episodePlayTypeBtn()->isSelected());
    EXPECT_EQ(screen->fmVideoPlayer()->player()->rate(), 0.0);
    EXPECT_EQ(screen->fmVideoPlayer()->progressTimer(), nullptr);

    // Played again: the first tap on the quality button opens the menu.
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return screen->fmVideoPlayer()->isVisible(); }));
    tap(screen->episodePlayTypeBtn());
    EXPECT_TRUE(screen->blackView()->isVisible());

    // Leaving with the menu open: playback stops and the mask leaves the window at once.
    QPointer<JYMaskView> mask = screen->blackView();
    tap(screen->backButton());
    EXPECT_TRUE(mask.isNull());
    EXPECT_EQ(screen->fmVideoPlayer()->player()->rate(), 0.0);
    advance(1000);
    EXPECT_TRUE(guarded.isNull());
    EXPECT_EQ(window()->findChildren<JYMaskView*>().size(), 0);
}

// The mean brightness (0 to 255) of the window where the player's tool bar lies, as the window
// shows it: dark under the bar, bright where the test picture shows through.
double barStripBrightness(FMGVideoPlayView* player)
{
    const QImage strip = shownInWindow(player->toolView());
    double sum = 0;
    int count = 0;
    for (int y = 0; y < strip.height(); y += 2)
        for (int x = 0; x < strip.width(); x += 2) {
            const QColor c = strip.pixelColor(x, y);
            sum += (c.red() + c.green() + c.blue()) / 3.0;
            ++count;
        }
    return count ? sum / count : 0;
}

// The player closed by its back button while its bars are held up (the quality menu open, or
// paused) or about to come back (played again from the tool bar, whose show timer brings them
// back three seconds later): they stay away while it is closed, and the next stream's bars still
// go away by themselves, as the first stream's did.
TEST_F(YROiPhoneTVSecondVCTest, BarsHeldUpWhenThePlayerClosesStillHideOnTheNextStream)
{
    serveMedia();
    addPlayableChannel("601", "CCTV-1", 2);
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    FMGVideoPlayView* player = screen->fmVideoPlayer();
    const struct
    {
        const char* name;
        std::function<void()> hold;
        std::function<bool()> held;
    } holds[] = {
        {"quality menu open", [&] { click(screen->episodePlayTypeBtn()); }, [&] { return player->isTapTimerFrozen(); }},
        {"paused", [&] { click(player->playOrPauseBtn()); }, [&] { return player->isTapTimerFrozen(); }},
        {"paused and played again",
         [&] {
             click(player->playOrPauseBtn());
             click(player->playOrPauseBtn());
         },
         [&] { return player->showTimer() != nullptr; }},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.name);
        const quint64 before = player->playerLayer()->framesRendered();
        tapCentrePage(screen);
        ASSERT_TRUE(waitFor([&] {
            return player->isVisible() && screen->episodePlayTypeBtn()->isVisible()
                && player->playerLayer()->framesRendered() > before;
        }));
        // Shown by a tap on the picture, then held up.
        click(player);
        advance(FMGVideoPlayView::fadeMs);
        ASSERT_TRUE(player->isShowToolView());
        hold.hold();
        ASSERT_TRUE(hold.held());
        click(screen->playerBackButton());
        ASSERT_FALSE(player->isVisible());
        EXPECT_EQ(player->showTimer(), nullptr);
        advance(3000 + FMGVideoPlayView::fadeMs);
        EXPECT_FALSE(player->isShowToolView());
        EXPECT_EQ(FMGVideoPlayView::alphaOf(player->toolView()), 0.0);

        const quint64 shown = player->playerLayer()->framesRendered();
        tapCentrePage(screen);
        ASSERT_TRUE(waitFor([&] { return player->isVisible() && player->playerLayer()->framesRendered() > shown; }));
        advance(6000 + FMGVideoPlayView::fadeMs);
        EXPECT_FALSE(player->isShowToolView());
        EXPECT_EQ(FMGVideoPlayView::alphaOf(player->toolView()), 0.0);
        // The stream's picture shows where the bar was, once it is painted.
        EXPECT_TRUE(waitFor([&] { return barStripBrightness(player) > 80.0; }))
            << "bar strip brightness " << barStripBrightness(player);
        // A tap shows them, and they hide six seconds later.
        click(player);
        advance(FMGVideoPlayView::fadeMs);
        EXPECT_LT(barStripBrightness(player), 60.0);
        advance(6000);
        EXPECT_FALSE(player->isShowToolView());
        screen->Action();
        advance(FMGVideoPlayView::fadeMs);
    }
}

// A live playlist keeps the engine fetching it while it plays, and while it is paused. Closing
// the player unloads the stream: nothing more is fetched.
TEST_F(YROiPhoneTVSecondVCTest, ClosingThePlayerStopsTheStreamsLoading)
{
    serveMedia();
    const QString path = "/media/" + TestMedia::livePath();
    portal.addChannel("601", "CCTV-1", portal.peer().url(path));
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    const auto fetches = [&] { return portal.peer().requestsTo(path).size(); };
    tapCentrePage(screen);
    // The screen's own fetch, then the engine's, again and again.
    ASSERT_TRUE(waitFor([&] { return fetches() > 5; }));

    tap(screen->playerBackButton());
    // What was under way as it closed may still come in.
    waitFor([] { return false; }, 300);
    const auto closed = fetches();
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(fetches(), closed);
    EXPECT_FALSE(screen->fmVideoPlayer()->player()->hasItem());
}

TEST_F(YROiPhoneTVSecondVCTest, ALateReplyAfterLeavingHasNoEffect)
{
    serveMedia();
    addPlayableChannel("601", "CCTV-1", 1);
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 1);
    portal.peer().hold("/live/601.m3u8");
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return portal.peer().heldCount("/live/601.m3u8") == 1; }));
    FMGVideoPlayView* player = screen->fmVideoPlayer();
    QPointer<FMGVideoPlayView> playerGuard(player);

    screen->gobackAction();
    portal.peer().releaseHeld("/live/601.m3u8");
    waitFor([] { return false; }, 300);
    if (playerGuard) {
        // Still going out: nothing was played meanwhile.
        EXPECT_FALSE(player->player()->hasItem());
    }
    advance(1000);
    EXPECT_TRUE(guarded.isNull());
}

TEST_F(YROiPhoneTVSecondVCTest, TheMaskGoesWithTheScreenHoweverItIsTornDown)
{
    answerChannelList(channelListReply({}));
    open("央视");
    ASSERT_EQ(window()->findChildren<JYMaskView*>().size(), 1);
    // The forced logout replaces the window's root, tearing down every presented screen.
    window()->setRootViewController(new ViewController);
    flushEvents();
    EXPECT_TRUE(guarded.isNull());
    EXPECT_EQ(window()->findChildren<JYMaskView*>().size(), 0);
}

// --- outages ---

// Opened while every back end is out of reach: no channel, no guide, no token. Each tap says why
// nothing plays; the attempts of the screen's own are not told. Once the back ends are back, the
// channels and the guide come by themselves within the longest pause, and a tap plays.
TEST_F(YROiPhoneTVSecondVCTest, AScreenOpenedInAnOutageFillsItselfOnceTheBackEndsAreBack)
{
    serveMedia();
    addPlayableChannel("601", "CCTV-1", 1);
    portal.setProgramme("601", {{"19:00", "新闻联播"}});
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1"), portalChannel("602", "CCTV-2")}));
    backEndsAway();
    LogCapture log;
    // The screen's attempts at the channel list, which the back end does not see.
    const auto listAttempts = [&] {
        return log.lines().filter(QStringLiteral("No reply from")).filter(channelListPath()).size();
    };
    YROiPhoneTVSecondVC* screen = open("全国");
    ASSERT_TRUE(waitFor([&] {
        return screen->isChannelListRetrying() && screen->isGuestLoginOut()
               && screen->middleLb()->text() == QStringLiteral("节目列表获取异常");
    }));
    EXPECT_TRUE(takeToasts(screen).isEmpty()) << "the screen's own requests are not told";
    tapCentrePage(screen);
    EXPECT_EQ(takeToasts(screen), QStringList{networkText()});

    // Still away at the screen's next attempts, each after a longer pause: nothing is told.
    for (qint64 pause : {OutageRetry::firstPauseMs, 2 * OutageRetry::firstPauseMs, 4 * OutageRetry::firstPauseMs}) {
        const qsizetype attempts = listAttempts();
        advance(pause - 1);
        waitFor([] { return false; }, 200);
        ASSERT_EQ(listAttempts(), attempts) << "not before its time: " << pause;
        advance(1);
        ASSERT_TRUE(waitFor([&] { return listAttempts() == attempts + 1 && screen->isChannelListRetrying(); }))
            << pause;
    }
    EXPECT_TRUE(screen->leftChannelDataArr().isEmpty());
    EXPECT_TRUE(takeToasts(screen).isEmpty());

    // Back: within the longest pause the channels, the first channel's guide and the token come.
    backEndsBack();
    advance(OutageRetry::longestPauseMs);
    ASSERT_TRUE(waitFor([&] {
        return screen->leftChannelDataArr().size() == 2 && programmeTitles(screen) == QStringList{"新闻联播"}
               && screen->tokenStr().has_value();
    }));
    EXPECT_FALSE(screen->middleLb()->isVisible());
    EXPECT_FALSE(screen->isChannelListRetrying());
    EXPECT_FALSE(screen->isGuideRetrying());
    EXPECT_FALSE(screen->isGuestLoginOut());
    EXPECT_EQ(tableNames(screen), (QStringList{"CCTV-1", "CCTV-2"}));
    EXPECT_EQ(pageTags(screen), (QList<int>{51, 50, 51}));

    tapCentrePage(screen);
    ASSERT_TRUE(firstFrame(screen)) << screen->fmVideoPlayer()->player()->errorText().toStdString();
    EXPECT_EQ(screen->episodePlayLb()->text(), QStringLiteral("CCTV-1"));
    EXPECT_TRUE(takeToasts(screen).isEmpty());
    // Nothing more is asked once everything has come.
    const qsizetype lists = backEnd.requestsTo(channelListPath()).size();
    const qsizetype logins = portal.peer().requestsTo(FakeLivePortal::guestLoginPath()).size();
    advance(2 * OutageRetry::longestPauseMs);
    waitFor([] { return false; }, 200);
    EXPECT_EQ(backEnd.requestsTo(channelListPath()).size(), lists);
    EXPECT_EQ(portal.peer().requestsTo(FakeLivePortal::guestLoginPath()).size(), logins);
}

// The portal goes away while a category shows: a tap on the centre poster and the choice of a
// channel whose guide cannot come each say so. When the portal answers again (here the next
// tap's play request), the guide of the channel in view comes at once, without waiting for the
// pause.
TEST_F(YROiPhoneTVSecondVCTest, TapsInAPortalOutageSaySoAndTheGuideComesWithThePortalsFirstAnswer)
{
    portal.setProgramme("601", {{"19:00", "一台节目"}});
    portal.setProgramme("602", {{"20:00", "二台节目"}});
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1"), portalChannel("602", "CCTV-2")}));
    YROiPhoneTVSecondVC* screen = openLoaded("央视", 2);
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"一台节目"}; }));

    portal.peer().goAway();
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return !screen->findChildren<Toast*>().isEmpty(); }));
    EXPECT_EQ(takeToasts(screen), QStringList{networkText()});
    EXPECT_TRUE(screen->isClickPlayerButton()) << "the next tap may ask again";
    EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());

    tapRow(screen->leftTableView(), 1);
    ASSERT_TRUE(waitFor([&] { return screen->isGuideRetrying(); }));
    EXPECT_EQ(takeToasts(screen), QStringList{networkText()});
    EXPECT_TRUE(screen->liveProgramArr().isEmpty()) << "the other channel's guide is not left standing";
    EXPECT_TRUE(screen->middleLb()->isVisible());

    // Back, and answering a play request: the guide of the channel in view follows at once.
    ASSERT_TRUE(portal.peer().comeBack());
    const int guides = guideRequests();
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"二台节目"}; }));
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::currentEventListPath()).last().value("id"), QJsonValue("602"));
    EXPECT_EQ(guideRequests(), guides + 1);
    EXPECT_FALSE(screen->isGuideRetrying());
    EXPECT_FALSE(screen->middleLb()->isVisible());
}

// The portal is away when the list comes: the first channel's guide fails and the guest login
// too. A channel chosen meanwhile cannot have its guide without the token; once the portal is
// back, the guide asked again is that of the channel chosen, not the first one's.
TEST_F(YROiPhoneTVSecondVCTest, AGuideAskedAgainIsThatOfTheChannelInView)
{
    portal.setProgramme("601", {{"19:00", "一台节目"}});
    portal.setProgramme("602", {{"20:00", "二台节目"}});
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1"), portalChannel("602", "CCTV-2")}));
    portal.peer().goAway();
    YROiPhoneTVSecondVC* screen = open("央视");
    ASSERT_TRUE(waitFor([&] {
        return screen->leftChannelDataArr().size() == 2 && screen->isGuideRetrying() && screen->isGuestLoginOut();
    }));
    tapRow(screen->leftTableView(), 1);
    EXPECT_EQ(takeToasts(screen), QStringList{networkText()});

    ASSERT_TRUE(portal.peer().comeBack());
    advance(OutageRetry::firstPauseMs);
    ASSERT_TRUE(waitFor([&] { return screen->tokenStr().has_value() && programmeTitles(screen) == QStringList{"二台节目"}; }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(programmeTitles(screen), QStringList{"二台节目"});
    for (const QJsonObject& body : portal.bodiesTo(FakeLivePortal::currentEventListPath()))
        EXPECT_EQ(body.value("id"), QJsonValue("602")) << "the first channel's guide is no longer asked";
    EXPECT_FALSE(screen->isGuideRetrying());
    EXPECT_TRUE(takeToasts(screen).isEmpty());
}

// The regional source is away when a regional category opens: its guide says there is none,
// and comes by itself as soon as the source answers again (here a tap's request for the
// channel's stream, which it does not list).
TEST_F(YROiPhoneTVSecondVCTest, ARegionalGuideComesOnceItsSourceAnswersAgain)
{
    south.setProgramme(7, {{"2016-06-03 19:30:00", "南方新闻"}});
    answerChannelList(channelListReply({}, {southChannel("7", "南方")}));
    south.peer().goAway();
    YROiPhoneTVSecondVC* screen = openLoaded("地方台", 1);
    ASSERT_TRUE(waitFor([&] { return screen->isGuideRetrying(); }));
    EXPECT_EQ(screen->middleLb()->text(), QStringLiteral("暂无数据"));

    ASSERT_TRUE(south.peer().comeBack());
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return programmeTitles(screen) == QStringList{"南方新闻"}; }));
    EXPECT_EQ(takeToasts(screen), QStringList{"获取地址失败"});
    EXPECT_FALSE(screen->middleLb()->isVisible());
    EXPECT_FALSE(screen->isGuideRetrying());
}

// The portal answers, but its guest login only with an error page: the first channel's guide
// comes (it needs no token), but no channel can be tuned, and the guide of a channel chosen waits
// for the token. Each tap says why; once the login gives a token, the chosen channel's guide
// comes by itself.
TEST_F(YROiPhoneTVSecondVCTest, AGuideHeldForTheTokenIsAskedWhenTheTokenComes)
{
    portal.setProgramme("601", {{"19:00", "一台节目"}});
    portal.setProgramme("602", {{"20:00", "二台节目"}});
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1"), portalChannel("602", "CCTV-2")}));
    portal.peer().on(FakeLivePortal::guestLoginPath(), Reply::ofStatus(503));
    YROiPhoneTVSecondVC* screen = open("央视");
    ASSERT_TRUE(waitFor([&] {
        return programmeTitles(screen) == QStringList{"一台节目"} && screen->isGuestLoginOut();
    }));
    EXPECT_EQ(screen->middleLb()->text(), QStringLiteral("节目列表获取异常"));
    tapCentrePage(screen);
    EXPECT_EQ(takeToasts(screen), QStringList{networkText()});
    tapRow(screen->leftTableView(), 1);
    EXPECT_EQ(takeToasts(screen), QStringList{networkText()});
    EXPECT_EQ(guideRequests(), 1);
    EXPECT_EQ(playRequests(), 0);

    portal.giveToken(QStringLiteral("guest-token"));
    advance(OutageRetry::firstPauseMs);
    ASSERT_TRUE(waitFor([&] { return screen->tokenStr().has_value() && programmeTitles(screen) == QStringList{"二台节目"}; }));
    EXPECT_EQ(guideRequests(), 2);
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::currentEventListPath()).last().value("id"), QJsonValue("602"));
    EXPECT_FALSE(screen->isGuestLoginOut());
    EXPECT_EQ(screen->middleLb()->text(), QStringLiteral("获取节目列表中...")) << "the failure is over";
    tapCentrePage(screen);
    ASSERT_TRUE(waitFor([&] { return playRequests() == 1; }));
    EXPECT_EQ(portal.bodiesTo(FakeLivePortal::tvPlayPath())[0].value("id"), QJsonValue("602"));
    EXPECT_TRUE(takeToasts(screen).isEmpty());
}

TEST(YROiPhoneTVSecondCellTest, LongNamesTakeTwoLines)
{
    YROiPhoneTVSecondCell cell;
    EXPECT_EQ(cell.tvNameLb()->text(), QStringLiteral("浙江卫视"));
    EXPECT_FALSE(cell.tvIfoLb()->isVisibleTo(&cell));
    cell.getText(QStringLiteral("中央电视台综合"));  // 7 characters
    EXPECT_EQ(cell.tvNameLb()->frame(), QRectF(66.75, 20, 95, 20));
    cell.getText(QStringLiteral("中央电视台综合频道"));  // 9
    EXPECT_EQ(cell.tvNameLb()->frame(), QRectF(66.75, 10, 95, 40));
    EXPECT_EQ(cell.tvNameLb()->numberOfLines(), 2);
    cell.getText(QStringLiteral("CCTV-5+8"));  // 8
    EXPECT_EQ(cell.tvNameLb()->frame(), QRectF(66.75, 10, 95, 40));
}

TEST_F(YROiPhoneTVSecondVCTest, RepliesWithoutChannelsOrWithAStatusOfAnotherTypeKeepTheStoredList)
{
    answerChannelList(channelListReply({portalChannel("601", "CCTV-1")}));
    YROiPhoneTVSecondVC* first = openLoaded("全国", 1);
    ASSERT_TRUE(waitFor([&] { return guideRequests() == 1; }));
    first->gobackAction();
    advance(1000);
    const QString file = LiveChannelCatalog::cachePath("all.plist");
    const auto bytes = [&] {
        BackgroundFileWriter::shared().waitForAll();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray stored = bytes();
    ASSERT_FALSE(stored.isEmpty());

    QJsonObject listed = channelListReply({portalChannel("602", "CCTV-2")});
    struct Case
    {
        const char* name;
        QJsonObject reply;
        QStringList shown; // the channel table once the reply is in
    };
    QJsonObject noChannels{{"status", 0}, {"datas", QJsonObject{{"zhujiang", nonRecords()}, {"southRibao", nonRecords()}}}};
    const QList<QPair<const char*, QJsonValue>> statuses{
        {"a list", QJsonArray{0}}, {"an object", QJsonObject{{"code", 0}}}, {"false", false}};
    // Each opening after a case shows the stored list at once.
    QList<Case> cases{{"empty lists", channelListReply({}), {}}, {"lists of no channel", noChannels, {}}};
    for (const auto& [name, status] : statuses) {
        QJsonObject reply = listed;
        reply.insert("status", status);
        cases.append({name, reply, {"CCTV-1"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerChannelList(c.reply);
        const int lists = int(backEnd.requestsTo(channelListPath()).size());
        // The reply waits until the stored list, read off the main thread, has shown.
        backEnd.hold(channelListPath());
        YROiPhoneTVSecondVC* screen = open("全国");
        ASSERT_TRUE(waitFor([&] { return tableNames(screen) == QStringList{"CCTV-1"}; })) << "the stored list first";
        ASSERT_TRUE(waitFor([&] { return backEnd.heldCount(channelListPath()) == 1; }));
        backEnd.stopHolding(channelListPath());
        backEnd.releaseHeld(channelListPath());
        ASSERT_TRUE(waitFor([&] { return backEnd.requestsTo(channelListPath()).size() > lists; }));
        ASSERT_TRUE(waitFor([&] { return screen->tokenStr().has_value(); }));
        waitFor([] { return false; }, 300);
        EXPECT_EQ(tableNames(screen), c.shown);
        EXPECT_EQ(bytes(), stored) << "the stored list stays as it was";
        screen->gobackAction();
        advance(1000);
    }
}

} // namespace
