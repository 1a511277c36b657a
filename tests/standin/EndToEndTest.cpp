// The main road of the program, end to end, against the stand-in of its back ends: launch, SMS
// login, the home screen with posters, a series played to its first frame, full screen and back,
// live channels zapped to a frame, a regional channel's guide, the personal centre with the play
// record just made, logout.
// The stand-in runs as its own process; the program's real launch and screens run in this one,
// on the test's manual clock, in a window on a virtual X server with a window manager. A
// screenshot of each screen, as the X server shows it, goes to screens/ in the build folder; the
// web pages on the way (the user agreement, the special offers) are checked on those pixels.
#include "StandinProcess.h"

#include "AccountKeys.h"
#include "AccountScreens.h"
#include "AppDelegate.h"
#include "FMGVideoPlayView.h"
#include "FullView.h"
#include "FullViewController.h"
#include "HyperlinksButton.h"
#include "JYMaskView.h"
#include "LiveChannelListModel.h"
#include "RootScreens.h"
#include "SBPageFlowView.h"
#include "TVSecondClassVC.h"
#include "TehuiWebViewVC.h"
#include "TestWait.h"
#include "TestWeb.h"
#include "TestWidgets.h"
#include "TuijianCollectionViewCell.h"
#include "VirtualDisplay.h"
#include "WebViewVC.h"
#include "YROMinePlayRecordCollectionViewCell.h"
#include "YROiPhoneMineVC.h"
#include "YROiPhoneNewLoginVC.h"
#include "YROiPhoneRootVC.h"
#include "YROiPhoneTVMiddleCell.h"
#include "YROiPhoneTVSecondVC.h"
#include "YarroTest.h"
#include "base/Settings.h"
#include "lists/CollectionView.h"
#include "lists/IndexPath.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "network/SocialShare.h"
#include "network/UrlOpener.h"
#include "storage/Analytics.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TextField.h"
#include "web/WebView.h"
#include "window/AlertView.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

// The stand-in draws its posters at this size; a bundled placeholder has another.
constexpr QSize standinPosterSize(200, 280);
constexpr QSize standinShotSize(320, 180);
constexpr QSize standinNoticeSize(260, 330);
const QString mobile = QStringLiteral("13800138000");

void typeInto(QWidget* field, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

} // namespace

class EndToEndTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_standin = std::make_unique<StandinProcess>(m_dir.filePath("standin.conf"));
        ASSERT_TRUE(m_standin->waitForLine("ready", 30000)) << m_standin->lines().join('\n').toStdString();
        // The streams are made on the first run only (a few seconds), then found in the cache.
        ASSERT_TRUE(m_standin->waitForLine("streams ready", 180000)) << m_standin->lines().join('\n').toStdString();

        // The program as ./run starts it: the settings the stand-in wrote, its own screens.
        Settings::instance().load(m_standin->settingsFile());
        setSetting("NetworkType", "wifi");
        setSetting("ReachabilityStatus", "1");
        MediaPlayer::setAudioOutput(QStringLiteral("null"));
        RootScreens::homeScreenMaker() = [] { return new YROiPhoneRootVC; };
        RootScreens::loginScreenMaker() = [] { return new YROiPhoneNewLoginVC; };
        AccountScreens::personalCentreMaker() = [] { return new YROiPhoneMineVC; };
        UrlOpener::setHandler([](const QUrl&) { return true; });
        SocialShare::shared().reset();
        Analytics::stop();
        QDir().mkpath(QStringLiteral(YARRO_SCREENSHOT_DIR));
    }

    void TearDown() override
    {
        m_delegate.reset();
        flushEvents();
        RootScreens::homeScreenMaker() = nullptr;
        RootScreens::loginScreenMaker() = nullptr;
        AccountScreens::personalCentreMaker() = nullptr;
        UrlOpener::setHandler(nullptr);
        SocialShare::shared().reset();
        Analytics::stop();
        YarroTest::TearDown();
        m_standin.reset();
    }

    Window* programWindow() const { return m_delegate ? m_delegate->window() : nullptr; }
    ViewController* rootScreen() const { return programWindow() ? programWindow()->rootViewController() : nullptr; }

    // The window as the user sees it (as the X server shows it), saved as screens/<name>.png.
    QImage screenshot(const QString& name)
    {
        flushEvents();
        const QString path = QStringLiteral(YARRO_SCREENSHOT_DIR "/%1.png").arg(name);
        const QImage image = windowPicture();
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return image;
    }

    QImage windowPicture() const
    {
        Window* w = programWindow();
        if (!VirtualDisplay::forTests())
            return w->grab().toImage();
        const qreal scale = w->devicePixelRatioF();
        const QRect area = QRectF(QPointF(w->mapToGlobal(QPoint(0, 0))) * scale, QSizeF(w->size()) * scale).toAlignedRect();
        return VirtualDisplay::screenshot().copy(area).convertToFormat(QImage::Format_RGB32);
    }

    // Shares of the pixels of a view (a web page, a tile), in the window's picture, near colour
    // and dark.
    std::pair<double, double> pagePixels(QWidget* view, const QColor& colour) const
    {
        const QImage image = windowPicture();
        const qreal scale = view->devicePixelRatioF();
        const QRect area = QRectF(QPointF(view->mapTo(programWindow(), QPoint(0, 0))) * scale, QSizeF(view->size()) * scale)
                               .toAlignedRect()
                               .adjusted(4, 4, -20, -4)
                               .intersected(image.rect());
        int near = 0;
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c(image.pixel(x, y));
                near += colorNear(c, colour, 12);
                dark += qGray(c.rgb()) < 110;
            }
        const double all = std::max(1.0, double(area.width()) * area.height());
        return {near / all, dark / all};
    }

    // The pixels brighter than mid-grey, in the window's picture, of an area of a view (in the
    // view's points).
    int brightPixels(QWidget* view, const QRect& area) const
    {
        const QImage image = windowPicture();
        const qreal scale = view->devicePixelRatioF();
        const QRect shown = QRectF(QPointF(view->mapTo(programWindow(), area.topLeft())) * scale, QSizeF(area.size()) * scale)
                                .toAlignedRect();
        if (!image.rect().contains(shown))
            return -1;
        int bright = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                bright += qGray(image.pixel(x, y)) > 150;
        return bright;
    }

    // Waits until web has loaded its page and its pixels show on colour more than so much text
    // of the contrasting kind (dark, or white on a dark page).
    bool pageShows(WebView* web, const QColor& colour, double colourShare)
    {
        if (!waitUntil([&] { return !web->isLoading() && !web->title().isEmpty() && web->title() != web->url().toString(); },
                       webWaitMs))
            return false;
        return waitUntil([&] {
            const auto [near, dark] = pagePixels(web, colour);
            return near > colourShare && near < 0.995 && (qGray(colour.rgb()) < 110 || dark > 0.005);
        }, webWaitMs);
    }

    // Waits until the window manager has made the window full screen, or given it back its size,
    // and the program has drawn it so, before a screenshot shows it.
    bool windowSettles(bool fullScreen)
    {
        VirtualDisplay* display = VirtualDisplay::forTests();
        if (!display)
            return true;
        Window* w = programWindow();
        const bool settled = waitUntil([&] {
            const bool fills = DisplayScale::pixelSize(w->windowHandle()) == display->screenSize();
            return w->isFullScreen() == fullScreen && fills == fullScreen;
        }, 10000);
        QTest::qWait(250);  // the first paint at the new size
        if (!settled)
            ADD_FAILURE() << "full screen " << w->isFullScreen() << ", " << DisplayScale::pixelSize(w->windowHandle()).width()
                          << "x" << DisplayScale::pixelSize(w->windowHandle()).height() << " pixels";
        return settled;
    }

    // Moves the program's clock on in steps until condition holds (real time passes for the
    // network and the player meanwhile).
    bool advanceUntil(const std::function<bool()>& condition, int steps = 40, qint64 stepMs = 250)
    {
        for (int i = 0; i < steps && !condition(); ++i) {
            advance(stepMs);
            waitUntil([] { return false; }, 20);
        }
        return condition();
    }

    static CollectionViewCell* cellAt(CollectionView* view, int index)
    {
        view->scrollToItem(IndexPath(index, 0), CollectionView::ScrollPosition::Top, false);
        view->layoutIfNeeded();
        return view->cellForItemAtIndexPath(IndexPath(index, 0));
    }

    static bool hasStandinPoster(CollectionViewCell* cell)
    {
        auto* poster = qobject_cast<TuijianCollectionViewCell*>(cell);
        return poster && poster->movieImg()->image().size() == standinPosterSize;
    }

    static bool playsFrames(FMGVideoPlayView* player, quint64 moreThan)
    {
        return waitUntil([&] { return player->playerLayer()->framesRendered() > moreThan; }, 60000);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<StandinProcess> m_standin;
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(EndToEndTest, LoginHomeSeriesFullScreenLiveZappingRecordsAndLogout)
{
    // Launch: the splash, then the login screen of a new user.
    m_delegate = std::make_unique<AppDelegate>();
    ASSERT_TRUE(m_delegate->application());
    flushEvents();
    ASSERT_NE(programWindow(), nullptr);
    screenshot("01-launch");
    ASSERT_TRUE(advanceUntil([&] { return qobject_cast<YROiPhoneNewLoginVC*>(rootScreen()) != nullptr; }));

    // The user agreement from the login screen's link: dark text on white.
    auto* login = qobject_cast<YROiPhoneNewLoginVC*>(rootScreen());
    tap(login->xieyiBtn());
    advance(ViewController::transitionMs);
    QPointer<WebViewVC> agreement = qobject_cast<WebViewVC*>(login->presentedViewController());
    ASSERT_NE(agreement, nullptr);
    EXPECT_TRUE(pageShows(agreement->webView(), Qt::white, 0.5));
    EXPECT_EQ(agreement->webView()->title(), QStringLiteral("使用条款和隐私政策"));
    screenshot("01b-agreement");
    tap(findByName<QWidget>(agreement, "backButton"));
    ASSERT_TRUE(advanceUntil([&] { return agreement.isNull(); }));

    // SMS login: the code the stand-in "sent" is read from its standard error.
    typeInto(login->phoneNoTF(), mobile);
    tap(login->getYanzhengmaBtn());
    ASSERT_TRUE(waitUntil([&] { return !m_standin->smsCode(mobile).isEmpty(); }, 10000));
    typeInto(login->yanZhengMaTF(), m_standin->smsCode(mobile));
    screenshot("02-login");
    tap(login->loginBtn());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<YROiPhoneRootVC*>(rootScreen()) != nullptr; }, 10000));
    EXPECT_TRUE(UserDefaults::standard().boolValue(AccountKeys::YarroisLogin));
    EXPECT_EQ(UserDefaults::standard().string(AccountKeys::phoneNo), mobile);

    // Home: the lists load on their header's pull; the series tab shows the stand-in's posters.
    QPointer<YROiPhoneRootVC> home = qobject_cast<YROiPhoneRootVC*>(rootScreen());
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return home->zhuijuCollectionView()->numberOfItemsInSection(0) >= 12; }, 10000));
    tap(findByName<Button>(home, "tab2"));
    CollectionView* series = home->zhuijuCollectionView();
    // Every poster on the first screen has come (the grid shows nine).
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < 9; ++i) {
            if (!hasStandinPoster(cellAt(series, i)))
                return false;
        }
        return true;
    }, 10000));
    auto* first = qobject_cast<TuijianCollectionViewCell*>(cellAt(series, 0));
    EXPECT_EQ(first->movieName()->text(), QStringLiteral("山海之间"));
    screenshot("03-home-series");

    // A series: its page, then play after the countdown to the first video frame.
    tap(first);
    flushEvents();
    QPointer<TVSecondClassVC> page = qobject_cast<TVSecondClassVC*>(home->presentedViewController());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->movieNameLb()->text() == QStringLiteral("山海之间"); }, 10000));
    EXPECT_EQ(page->episodePlayLb()->text(), QStringLiteral("山海之间 第1集"));
    EXPECT_NE(page->episodeButton(5), nullptr);
    EXPECT_TRUE(waitUntil([&] { return page->playImageBg()->image().size() == standinShotSize; }, 10000));
    screenshot("04-series");
    tap(page->playButton());
    advance(3000);
    FMGVideoPlayView* player = page->fmVideoPlayer();
    EXPECT_TRUE(player->urlString().contains(QStringLiteral("/media/vod/"))) << player->urlString().toStdString();
    ASSERT_TRUE(playsFrames(player, 0)) << player->player()->errorText().toStdString();
    screenshot("05-series-playing");

    // Full screen and back.
    tap(player->fullScreenBtn());
    auto* container = qobject_cast<FullViewController*>(page->presentedViewController());
    ASSERT_NE(container, nullptr);
    advance(500);
    EXPECT_EQ(player->frame(), QRectF(container->view()->rect()));
    ASSERT_TRUE(windowSettles(true));
    screenshot("06-series-full-screen");
    tap(player->backButton());
    advance(500);
    ASSERT_TRUE(windowSettles(false));
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_EQ(player->frame(), page->inlinePlayerFrame());

    // Back to home.
    tap(page->backButton());
    ASSERT_TRUE(advanceUntil([&] { return page.isNull() && home->presentedViewController() == nullptr; }));
    screenshot("07-home-again");

    // The special offers: the portal's page standing up, its own dark background and white title.
    tap(home->tabButton(7));
    flushEvents();
    tap(findByTag<Button>(home->page(7), 5000));
    flushEvents();
    QPointer<TehuiWebViewVC> offers = qobject_cast<TehuiWebViewVC*>(home->presentedViewController());
    ASSERT_NE(offers, nullptr);
    EXPECT_TRUE(pageShows(offers->findChild<WebView*>(), QColor(0x27, 0x25, 0x3a), 0.5));
    EXPECT_EQ(offers->findChild<WebView*>()->title(), QStringLiteral("特惠专区"));
    screenshot("07b-special-offers");
    offers->dismissViewController(false);
    ASSERT_TRUE(advanceUntil([&] { return offers.isNull() && home->presentedViewController() == nullptr; }));

    // Live: the event and today tiles carry their words in their pictures (the screen labels
    // only the channel tiles).
    tap(findByName<Button>(home, "tab1"));
    ASSERT_TRUE(advanceUntil([&] {
        const QList<ImageView*>& tiles = home->liveBgArr();
        return tiles.size() == 6 && tiles[4]->image().size() == standinNoticeSize
            && tiles[5]->image().size() == standinNoticeSize;
    }));
    screenshot("07c-home-live");
    for (const char* tile : {"liveTile4", "liveTile5"})
        EXPECT_GT(pagePixels(findByName<Button>(home, tile), Qt::white).first, 0.005) << tile;

    // The "全国" tile, a channel played to a frame, then the next channel.
    tap(findByName<Button>(home, "liveTile0"));
    flushEvents();
    QPointer<YROiPhoneTVSecondVC> live = qobject_cast<YROiPhoneTVSecondVC*>(home->presentedViewController());
    ASSERT_NE(live, nullptr);
    advance(1000);
    ASSERT_TRUE(waitUntil([&] { return live->leftChannelDataArr().size() == 11 && live->tokenStr().has_value(); }, 10000));
    ASSERT_TRUE(advanceUntil([&] { return !live->liveProgramArr().isEmpty(); }));
    EXPECT_EQ(live->leftChannelDataArr().first().channelName, QStringLiteral("星河一台"));
    // The channel's picture in the middle of the cover flow.
    ASSERT_TRUE(waitUntil([&] {
        auto* cover = qobject_cast<ImageView*>(live->flowView()->cellForItemAtCurrentIndex());
        return cover && cover->image().size() == standinShotSize;
    }, 10000));
    // Nothing dims the screen before the quality menu opens.
    EXPECT_FALSE(live->blackView()->isVisible());
    screenshot("08-live-channels");
    live->flowView()->layoutIfNeeded();
    tap(live->flowView()->scrollView());
    FMGVideoPlayView* livePlayer = live->fmVideoPlayer();
    ASSERT_TRUE(playsFrames(livePlayer, 0)) << livePlayer->player()->errorText().toStdString();
    EXPECT_TRUE(livePlayer->player()->currentUrl().path().startsWith(QStringLiteral("/live/a3/")))
        << livePlayer->player()->currentUrl().toString().toStdString();
    EXPECT_EQ(live->episodePlayLb()->text(), QStringLiteral("星河一台"));
    screenshot("09-live-playing");

    // Its controls, shown by a tap on the picture: play and pause, the slider, the time. The
    // player fills the screen already, so nothing follows the time at the bar's right end.
    tap(livePlayer);
    advance(FMGVideoPlayView::fadeMs);
    QWidget* bar = livePlayer->toolView();
    const int afterTime = livePlayer->timeLabel()->geometry().right() + 1;
    const QRect barEnd(afterTime, 0, bar->width() - afterTime, bar->height());
    ASSERT_TRUE(waitUntil([&] { return brightPixels(bar, livePlayer->playOrPauseBtn()->geometry()) > 20; }, 10000));
    EXPECT_GT(brightPixels(bar, livePlayer->timeLabel()->geometry()), 20);
    EXPECT_EQ(brightPixels(bar, barEnd), 0);
    screenshot("09b-live-controls");

    ScrollView* flow = live->flowView()->scrollView();
    flow->setContentOffset(QPointF(2 * flow->width(), 0));
    live->flowView()->scrollViewDidEndDecelerating();
    ASSERT_TRUE(waitUntil([&] { return live->isClickPlayerButton(); }, 10000));
    tap(flow);
    ASSERT_TRUE(waitUntil([&] {
        return livePlayer->player()->currentUrl().path().startsWith(QStringLiteral("/live/b3/"));
    }, 10000)) << livePlayer->player()->currentUrl().toString().toStdString();
    const quint64 before = livePlayer->playerLayer()->framesRendered();
    ASSERT_TRUE(playsFrames(livePlayer, before)) << livePlayer->player()->errorText().toStdString();
    EXPECT_EQ(live->episodePlayLb()->text(), QStringLiteral("星河新闻"));
    screenshot("10-live-zapped");
    live->gobackAction();
    ASSERT_TRUE(advanceUntil([&] { return live.isNull() && home->presentedViewController() == nullptr; }));

    // The "地方台" tile: regional channels, whose guide comes from the regional source's page.
    tap(findByName<Button>(home, "liveTile3"));
    flushEvents();
    QPointer<YROiPhoneTVSecondVC> regional = qobject_cast<YROiPhoneTVSecondVC*>(home->presentedViewController());
    ASSERT_NE(regional, nullptr);
    advance(1000);
    ASSERT_TRUE(waitUntil([&] { return regional->leftChannelDataArr().size() == 3; }, 10000));
    EXPECT_EQ(regional->leftChannelDataArr().first().channelType, QStringLiteral("south"));
    // The stand-in's guide: a programme every hour and a half from six in the morning.
    ASSERT_TRUE(waitUntil([&] { return regional->liveProgramArr().size() == 12; }, 10000))
        << regional->middleLb()->text().toStdString();
    EXPECT_FALSE(regional->middleLb()->isVisible()) << regional->middleLb()->text().toStdString();
    TableView* guide = regional->middleTableView();
    guide->layoutIfNeeded();
    auto* firstShow = qobject_cast<YROiPhoneTVMiddleCell*>(guide->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_NE(firstShow, nullptr);
    EXPECT_EQ(firstShow->timeLb()->text(), QStringLiteral("06:00-07:30"));
    EXPECT_FALSE(firstShow->tvNameLb()->text().isEmpty());
    // The rows are painted: white text on the dark guide.
    EXPECT_TRUE(waitUntil([&] { return pagePixels(guide, Qt::white).first > 0.01; }, 10000));
    screenshot("10b-live-regional-guide");
    regional->gobackAction();
    ASSERT_TRUE(advanceUntil([&] { return regional.isNull() && home->presentedViewController() == nullptr; }));

    // The personal centre lists the series just played.
    tap(findByName<Button>(home, "userButton"));
    flushEvents();
    QPointer<YROiPhoneMineVC> centre = qobject_cast<YROiPhoneMineVC*>(home->presentedViewController());
    ASSERT_NE(centre, nullptr);
    advance(1000);
    ASSERT_TRUE(waitUntil([&] { return centre->playRecordCollectionView()->numberOfItemsInSection(0) == 1; }, 10000));
    centre->playRecordCollectionView()->layoutIfNeeded();
    auto* record = qobject_cast<YROMinePlayRecordCollectionViewCell*>(
        centre->playRecordCollectionView()->cellForItemAtIndexPath(IndexPath::forItem(0, 0)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->movieName()->text(), QStringLiteral("山海之间"));
    EXPECT_TRUE(waitUntil([&] { return record->movieImg()->image().size() == standinPosterSize; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return centre->userNameLb()->text() == mobile; }, 10000));
    auto* title = findByName<Label>(centre, "titleLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("个人中心"));
    EXPECT_TRUE(showsWholeText(title));
    screenshot("11-personal-centre");

    // The invitation code the stand-in hands out shows whole, the very thing to pass on.
    TableView* menu = centre->leftTableView();
    menu->layoutIfNeeded();
    tap(menu->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
    flushEvents();
    tap(centre->shareCodeButton());
    ASSERT_TRUE(advanceUntil([&] { return bool(centre->blackView()); }));
    QPointer<JYMaskView> mask = centre->blackView();
    auto* code = mask->findChild<Label*>("codeLabel");
    ASSERT_NE(code, nullptr);
    EXPECT_FALSE(code->text().isEmpty());
    for (Label* label : code->parentWidget()->findChildren<Label*>())
        EXPECT_TRUE(showsWholeText(label)) << label->text().toStdString();
    screenshot("11b-invitation-code");
    tap(mask->findChild<Button*>("codeCloseButton"));
    flushEvents();

    // Logout: the login screen again, and the account record gone.
    tap(menu->cellForRowAtIndexPath(IndexPath::forRow(6, 0)));
    flushEvents();
    tap(findByName<Button>(centre->exitLoginView(), "quitLoginButton"));
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView::visibleAlerts().first()->clickButtonAtIndex(0);
    ASSERT_TRUE(advanceUntil([&] { return qobject_cast<YROiPhoneNewLoginVC*>(rootScreen()) != nullptr; }));
    EXPECT_FALSE(UserDefaults::standard().boolValue(AccountKeys::YarroisLogin));
    advance(1000);
    screenshot("12-logged-out");
}
