#include "AppDelegate.h"

#include "AccountKeys.h"
#include "AccountRecord.h"
#include "AppConfig.h"
#include "JYMaskView.h"
#include "Json.h"
#include "LaunchLayout.h"
#include "NetWorkRequest.h"
#include "NetWorkTest.h"
#include "RequestEnvelope.h"
#include "RootScreens.h"
#include "ScreenMetrics.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "base/Resources.h"
#include "network/HostReachability.h"
#include "network/RemoteImageLoader.h"
#include "network/SocialShare.h"
#include "network/UrlOpener.h"
#include "storage/Analytics.h"
#include "storage/UserDefaults.h"
#include "time/Animation.h"
#include "time/Timer.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "window/ViewController.h"
#include "window/Window.h"

namespace {
// User-defaults keys of the reports and the notices.
constexpr char firstDownLoadKey[] = "firstDownLoadV1.0.0";
constexpr char firstInstallReportKey[] = "firstDownLoadV1.2.0";
constexpr char loadKeyKey[] = "LoadKey";
constexpr char loadVersionKey[] = "Loadversion";
constexpr char checkVersionKey[] = "checkVersion";
constexpr char currentVersionKey[] = "currentVersion";
constexpr char oneTimeTextKey[] = "oneTimeText";
constexpr char oldTitleKey[] = "oldTitle";
constexpr char oneTimeImageKey[] = "oneTimeImage";
constexpr char oldImageKey[] = "oldImage";

UserDefaults& defaults()
{
    return UserDefaults::standard();
}

// A stored text, or the empty text when absent.
QString storedText(const char* key)
{
    return defaults().string(QString::fromLatin1(key)).value_or(QString());
}

// What a notice leaves in the user defaults of its title or image address: the first
// noticeKeepLength characters, in the form the file keeps them, so that the same notice compares
// equal after a restart.
std::optional<QString> noticeKept(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return UserDefaults::asStored(text->left(AppDelegate::noticeKeepLength)).toString();
}

// Stores a text, or removes the key when there is none.
void storeText(const char* key, const std::optional<QString>& value)
{
    if (value)
        defaults().setString(QString::fromLatin1(key), *value);
    else
        defaults().remove(QString::fromLatin1(key));
}

// A reply "has entries" and its status is 0.
bool succeeded(const QJsonValue& result)
{
    return Json::count(result) > 0 && Json::intValue(result, "status") == 0;
}

void showAlert(int tag, const std::optional<QString>& title, const QString& message,
               AlertViewDelegate* delegate, const QString& cancel, const QStringList& others = {})
{
    auto* alert = new AlertView(title.value_or(QString()), message, delegate, cancel, others);
    alert->setTag(tag);
    alert->show();
}
}

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_window.data();
}

Window* AppDelegate::window() const { return m_window; }
ViewController* AppDelegate::iphoneRootVC() const { return m_iphoneRootVC; }
ViewController* AppDelegate::loginRootVC() const { return m_loginRootVC; }
ImageView* AppDelegate::splashView() const { return m_splashView; }
Timer* AppDelegate::analysisTimer() const { return m_analysisTimer; }
JYMaskView* AppDelegate::blackView() const { return m_blackView; }
ImageView* AppDelegate::logoView() const { return m_logoView; }
ImageView* AppDelegate::logo2View() const { return m_logo2View; }

QString AppDelegate::apiUrl(const QString& path) const
{
    return AppConfig::apiBaseUrl() + path;
}

// --- lifecycle ---

bool AppDelegate::application(const QVariantMap& didFinishLaunchingWithOptions)
{
    // There is no status bar to hide on the desktop. The screen's sides, long and short:
    const ScreenMetrics sides = ScreenMetrics::current();
    m_newSCREENW = sides.newSCREENW;
    m_newSCREENH = sides.newSCREENH;
    m_isOpen = false;
    const LaunchLayout layout = LaunchLayout::forScreen(m_newSCREENW, m_newSCREENH);
    // The splash, the largest picture of the launch, is drawn on a worker thread while the window
    // and the logos are made; drawn at the size it is shown and not kept: it goes with the first
    // screen.
    std::future<QImage> splash = Resources::drawInBackground(layout.splashImage, layout.splashFrame.size());
    m_window = new Window;
    // The splash image over the whole canvas, then the logo animation above it.
    m_splashView = new ImageView(layout.splashFrame, m_window->canvas());
    m_splashView->setObjectName("splashView");
    appAnimationView();
    m_splashView->setImage(Resources::pixmap(splash.get(), layout.splashFrame.size()));
    // Addresses handed over at launch are answered by the sharing services.
    registerShareServices();
    m_window->makeKeyAndVisible();
    // The rest needs disk, network and system services, none of them for the first picture.
    m_window->afterFirstFrame([this] { startLaunchServices(); });
    connect(m_window, &Window::activeChanged, this, [this](bool active) {
        if (active)
            applicationDidBecomeActive();
        else
            applicationWillResignActive();
    });
    // A launched application becomes active right away.
    applicationDidBecomeActive();
    return true;
}

void AppDelegate::startLaunchServices()
{
    // The network watch: an alert once the host has been out of reach for a while.
    NotificationCenter::defaultCenter().addObserver(
        HostReachability::changedNotification, this, [this](const Notification& note) { reachabilityChanged(note); });
    m_hostReach = HostReachability::reachabilityWithHostName(AppConfig::reachabilityHost(), this);
    m_hostReach->startNotifier();
    Analytics::startWithAppKey(AppConfig::shareAppKey());
    // The install report until the back end has taken one, and the start-up report whenever a
    // key from it is stored.
    if (!defaults().boolValue(firstDownLoadKey))
        addTongji();
    if (!storedText(loadKeyKey).isEmpty())
        appDataAnalysis();
}

unsigned AppDelegate::applicationSupportedInterfaceOrientationsForWindow(Window*) const
{
    return Orientation::Portrait | Orientation::LandscapeLeft | Orientation::LandscapeRight;
}

bool AppDelegate::applicationOpenURL(const QUrl& openURL, const QString&, const QVariant&)
{
    return SocialShare::shared().handleOpenURL(openURL);
}

void AppDelegate::applicationWillResignActive()
{
    // The time-used trigger: a new 300-second timer (earlier ones still run to their own time),
    // then the service time, whose reply sends the time-used report.
    auto* timer = new Timer(this);
    timer->start(analysisDelayMs, false, [this, timer] {
        AnalysistimerFly(timer);
        timer->deleteLater();
    });
    m_analysisTimer = timer;

    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        apiUrl("/yarroServerTimeServlet"), std::nullopt, this, [this](const QJsonValue& result, const auto&) {
            if (!succeeded(result))
                return;
            const QString body = QString("userid=%1&phonenumber=%2&starttime=%3&channeltype=%4&versionid=%5&key=%6")
                                     .arg(reportValue(storedText(AccountKeys::userId)),
                                          reportValue(storedText(AccountKeys::phoneNo)),
                                          reportValue(Json::string(result, "starttime")),
                                          QStringLiteral("appStore"),
                                          reportValue(storedText(loadVersionKey)),
                                          reportValue(storedText(loadKeyKey)));
            NetWorkRequest::shareNetWorkRequest()->postNetWordByApiUrl(
                apiUrl("/timeusedV3"), body, this, [](const QJsonValue&, const auto&) {});
        });
}

void AppDelegate::applicationDidBecomeActive()
{
    if (m_isOpen) {
        m_isOpen = false;
        appDataAnalysis();
    }
    SocialShare::shared().applicationDidBecomeActive();
}

// --- splash and logos ---

void AppDelegate::appAnimationView()
{
    if (!m_window)
        return;
    const LaunchLayout layout = LaunchLayout::forScreen(m_newSCREENW, m_newSCREENH);
    const double side = layout.logoSide;
    m_logoView = new ImageView(QRectF(layout.logoCenter.x() - side / 2, layout.logoCenter.y() - side / 2, side, side),
                               m_window->canvas());
    m_logoView->setObjectName("logoView");
    // Drawn at the largest size it is shown, the end of its growth.
    m_logoView->setImage(Resources::image("logoNew01", QSizeF(side, side) * layout.logoEndScale));
    m_logoView->show();

    // The splash grows from 0.8 and brightens from 0.6 over 2 s; the logo grows from 0.8 to its
    // end scale. Both keep their final look.
    if (m_splashView) {
        m_splashView->setScale(0.8);
        m_splashView->setOpacity(0.6);
        m_splashView->animate(2000, [](View& view) { view.setScale(1.0); }, {}, Animation::Curve::EaseInOut);
        m_splashView->animate(2000, [](View& view) { view.setOpacity(1.0); }, {}, Animation::Curve::Linear);
    }
    m_logoView->setScale(0.8);
    const double endScale = layout.logoEndScale;
    m_logoView->animate(2000, [endScale](View& view) { view.setScale(endScale); }, {}, Animation::Curve::EaseInOut);

    after(500, this, [this] { addLogo2(); });
    // The first screen comes 2 s on, as the animations end.
    after(2000, this, [this] { addRootViewController(); });
}

void AppDelegate::addLogo2()
{
    if (!m_window)
        return;
    const LaunchLayout layout = LaunchLayout::forScreen(m_newSCREENW, m_newSCREENH);
    const QSizeF size = layout.logo2Size;
    m_logo2View = new ImageView(QRectF(layout.logo2Center.x() - size.width() / 2,
                                       layout.logo2Center.y() - size.height() / 2, size.width(), size.height()),
                                m_window->canvas());
    m_logo2View->setObjectName("logo2View");
    m_logo2View->setImage(Resources::image("logoNew02", size));
    m_logo2View->setOpacity(0.0);
    m_logo2View->show();
    m_logo2View->animate(1500, [](View& view) { view.setOpacity(1.0); }, {}, Animation::Curve::EaseInOut);
}

// --- the first screen ---

void AppDelegate::addRootViewController()
{
    if (!m_window)
        return;
    if (m_splashView) {
        m_splashView->hide();
        m_splashView->deleteLater();
        m_splashView = nullptr;
    }
    if (defaults().boolValue(AccountKeys::YarroisLogin)) {
        yLog() << "----根视图: YROiPhoneRootVC";
        ViewController* home = RootScreens::makeHomeScreen();
        m_iphoneRootVC = home;
        m_window->setRootViewController(home);
        checkVersionNetworkRequest();
        noticeRequest();
        if (const auto keepCode = defaults().string(AccountKeys::keepCode))
            getNewUserInfoNetworkRequest(*keepCode);
    } else {
        yLog() << "----根视图: YROiPhoneNewLoginVC";
        ViewController* login = RootScreens::makeLoginScreen();
        m_loginRootVC = login;
        m_window->setRootViewController(login);
    }
}

// --- network alert ---

void AppDelegate::reachabilityChanged(const Notification& note)
{
    updateInterfaceWithReachability(qobject_cast<HostReachability*>(note.sender));
}

void AppDelegate::updateInterfaceWithReachability(HostReachability* curReach)
{
    if (!curReach)
        return;
    m_recondStatus = curReach->currentReachabilityStatus();
    yLog() << "----网络状态:" << m_recondStatus;
    if (m_recondStatus == HostReachability::NotReachable)
        addHostReachTimer();
    else
        removerHostReachTimer();
}

void AppDelegate::addHostReachTimer()
{
    // A pending timer, or one that fired while the network stayed away, blocks a new one.
    if (m_hostReachTimer)
        return;
    m_hostReachTimer = new Timer(this);
    m_hostReachTimer->start(hostReachDelayMs, false, [this] { reachTimerAction(); });
}

void AppDelegate::removerHostReachTimer()
{
    if (!m_hostReachTimer)
        return;
    m_hostReachTimer->stop();
    m_hostReachTimer->deleteLater();
    m_hostReachTimer = nullptr;
}

void AppDelegate::reachTimerAction()
{
    if (m_recondStatus == HostReachability::NotReachable)
        showAlert(NetworkAlertTag, std::nullopt, QStringLiteral("网络异常,请检查设置..."), nullptr, QStringLiteral("好"));
}

// --- sharing and analytics ---

void AppDelegate::registerShareServices()
{
    SocialShare& share = SocialShare::shared();
    share.setAppKey(AppConfig::shareAppKey());
    share.registerService(SocialShare::Service::WeChat,
                          {AppConfig::weChatAppId(), AppConfig::weChatAppSecret(), AppConfig::sharePortalUrl()});
    share.registerService(SocialShare::Service::QQ,
                          {AppConfig::qqAppId(), AppConfig::qqAppKey(), AppConfig::sharePortalUrl()});
    share.registerService(SocialShare::Service::Weibo,
                          {AppConfig::weiboAppKey(), AppConfig::weiboAppSecret(), AppConfig::shareCallbackUrl()});
}

// --- alerts ---

void AppDelegate::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    if (!alertView)
        return;
    switch (alertView->tag()) {
    case OptionalUpdateAlertTag:
        if (buttonIndex == 1)
            openStorePage();
        else
            defaults().setBool(checkVersionKey, true);
        break;
    case ExpiredCodeAlertTag:
        forcedLogout();
        break;
    case MandatoryUpdateAlertTag:
        openStorePage();
        break;
    default:
        break;
    }
}

void AppDelegate::openStorePage()
{
    UrlOpener::openURL(QUrl(AppConfig::storePageUrl()));
}

void AppDelegate::forcedLogout()
{
    AccountRecord::clearLogin();
    if (!m_window)
        return;
    // The new root replaces the home screen and tears down every screen presented over it.
    ViewController* login = RootScreens::makeLoginScreen();
    m_loginRootVC = login;
    m_window->setRootViewController(login);
}

// --- usage reports ---

QString AppDelegate::reportValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '%': out += QStringLiteral("%25"); break;
        case '&': out += QStringLiteral("%26"); break;
        case '=': out += QStringLiteral("%3D"); break;
        case '+': out += QStringLiteral("%2B"); break;
        default: out += c; break;
        }
    }
    return out;
}

bool AppDelegate::isInstallKey(const std::optional<QString>& text, const QByteArray& mediaType)
{
    if (!text || text->isEmpty() || text->size() > installKeyMaxLength)
        return false;
    if (mediaType == "text/html" || mediaType == "application/xhtml+xml")
        return false;
    // Markup or JSON is a page or a message, not a key.
    const QString start = text->trimmed().left(1);
    if (start.isEmpty() || start == u"<" || start == u"{" || start == u"[")
        return false;
    for (const QChar c : *text) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

void AppDelegate::addTongji()
{
    const QString version = AppConfig::appVersion();
    defaults().setString(loadVersionKey, version);
    QString installType = QStringLiteral("1");
    if (defaults().boolValue(firstInstallReportKey))
        installType = QStringLiteral("0");
    else
        defaults().setBool(firstInstallReportKey, true);
    const QString deviceId = NetWorkTest::GetDeviceUUID();

    QString body = QString("userid=%1&phonenumber=%2&loadtype=%3&loadversion=%4&installtype=%5&terminalid=%6"
                           "&terminaltype=%7&operationos=%8&opertype=%9")
                       .arg(QString(), QString(), QStringLiteral("appStore"), reportValue(version), installType,
                            reportValue(deviceId), QString(), QStringLiteral("ios"), QStringLiteral("insert"));
    if (installType == "0")
        body += QStringLiteral("&key=") + reportValue(storedText(loadKeyKey));

    NetWorkRequest::shareNetWorkRequest()->postNetWordByApiUrlWithCallBackStr(
        apiUrl("/yarroAppLoadServlet"), body, this, [](const std::optional<QString>& text, const QByteArray& type) {
            // Only a successful reply that can be a key carries the install key; anything else
            // leaves the report to be sent again at the next launch.
            if (!isInstallKey(text, type))
                return;
            // Both in one write: the flag that ends the install reports never without the key.
            defaults().setValues({{firstDownLoadKey, true}, {loadKeyKey, *text}});
        });
}

void AppDelegate::appDataAnalysis()
{
    const QString body = QString("userid=%1&phonenum=%2&versionid=%3&key=%4&channeltype=%5")
                             .arg(reportValue(storedText(AccountKeys::userId)),
                                  reportValue(storedText(AccountKeys::phoneNo)),
                                  reportValue(storedText(loadVersionKey)),
                                  reportValue(storedText(loadKeyKey)),
                                  QStringLiteral("appStore"));
    NetWorkRequest::shareNetWorkRequest()->postNetWordByApiUrl(
        apiUrl("/yarroStartUpServlet"), body, this, [](const QJsonValue&, const auto&) {});
}

void AppDelegate::AnalysistimerFly(Timer*)
{
    m_isOpen = true;
}

// --- version check ---

void AppDelegate::checkVersionNetworkRequest()
{
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        apiUrl("/checkVersion"), std::nullopt, this, [this](const QJsonValue& result, const auto&) {
            if (!succeeded(result))
                return;
            const QJsonValue info = Json::value(result, "versionInfo");
            switch (Json::intValue(info, "iosimposed")) {
            case 1:
                onCheckVersion("must", Json::text(info, "versionName"), Json::text(info, "versionDesc"));
                break;
            case 2:
                onCheckVersion("auto", std::nullopt, std::nullopt);
                break;
            default:
                break;
            }
        });
}

void AppDelegate::onCheckVersion(const QString& type, const std::optional<QString>& Title,
                                 const std::optional<QString>& Content)
{
    // The store is asked without holding up the interface; the outcome is the same as waiting.
    NetWorkRequest::shareNetWorkRequest()->postNetWordByApiUrl(
        AppConfig::storeLookupUrl(), QString(), this, [this, type, Title, Content](const QJsonValue& result, const auto&) {
            const QString local = AppConfig::appVersion();
            const auto results = Json::array(result, "results");
            if (!results || results->isEmpty())
                return;
            // A first entry without a version is no answer.
            const auto store = Json::text(results->at(0), "version");
            if (!store)
                return;
            const auto current = defaults().string(currentVersionKey);
            if (current && *current != local)
                defaults().setBool(checkVersionKey, false);
            if (*store == local)
                return;
            if (type == "must") {
                showAlert(MandatoryUpdateAlertTag, Title, Content.value_or(QString()), this, QString(),
                          {QStringLiteral("马上升级")});
            } else if (!defaults().boolValue(checkVersionKey)) {
                showAlert(OptionalUpdateAlertTag, QStringLiteral("新版本:%1").arg(*store),
                          QStringLiteral("主人,发现有新版本啦，直播更流畅，大片更精彩！"), this,
                          QStringLiteral("以后再说"), {QStringLiteral("马上升级")});
                defaults().setString(currentVersionKey, local);
            }
        });
}

// --- notices ---

void AppDelegate::noticeRequest()
{
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        apiUrl("/messageNotice"), std::nullopt, this, [this](const QJsonValue& result, const auto&) {
            if (!succeeded(result))
                return;
            const auto imageUrl = Json::text(result, "alertImgUrl");
            const auto title = Json::text(result, "alertViewTitle");
            const auto text = Json::text(result, "alertViewText");
            const int impose = Json::intValue(result, "alertImpose");
            const int kind = Json::intValue(result, "alertType");
            const auto keptTitle = noticeKept(title);
            const auto keptImageUrl = noticeKept(imageUrl);

            UserDefaults& d = defaults();
            const auto oldTitle = d.string(oldTitleKey);
            if (keptTitle && (!oldTitle || *oldTitle != *keptTitle))
                d.setBool(oneTimeTextKey, false);
            const auto oldImage = d.string(oldImageKey);
            if (oldImage && (!keptImageUrl || *oldImage != *keptImageUrl))
                d.setBool(oneTimeImageKey, false);

            if (impose != 1) {
                d.setBool(oneTimeImageKey, false);
                d.setBool(oneTimeTextKey, false);
                return;
            }
            if (kind == 0) {
                if (!d.boolValue(oneTimeTextKey)) {
                    d.setBool(oneTimeTextKey, true);
                    showAlert(NoticeAlertTag, title, text.value_or(QString()), this, QStringLiteral("知道啦"));
                    storeText(oldTitleKey, keptTitle);
                }
                d.setBool(oneTimeImageKey, false);
            } else if (kind == 1) {
                if (!d.boolValue(oneTimeImageKey)) {
                    d.setBool(oneTimeImageKey, true);
                    addNoticeImg(imageUrl.value_or(QString()));
                    storeText(oldImageKey, keptImageUrl);
                }
                d.setBool(oneTimeTextKey, false);
            }
        });
}

void AppDelegate::addNoticeImg(const QString& imageUrl)
{
    if (!m_window)
        return;
    const double W = m_newSCREENW;
    const double H = m_newSCREENH;
    // The overlay is laid out in the landscape window on every system version.
    auto* mask = new JYMaskView(QRectF(0, 0, W, H));
    mask->setObjectName("noticeMask");
    mask->setMaskColor(QColor(39, 37, 54, qRound(0.7 * 255)));
    m_blackView = mask;
    m_window->addOverlay(mask);

    const QSizeF imageSize(270, 202.5);
    const QRectF imageFrame(W / 2 - imageSize.width() / 2, H / 2 + 20 - imageSize.height() / 2, imageSize.width(),
                            imageSize.height());
    auto* imageView = new ImageView(imageFrame, mask);
    imageView->setObjectName("noticeImage");
    // No placeholder; an address that is not http or https, or an image that does not come,
    // leaves the view empty.
    RemoteImageLoader::setImageWithUrl(imageView, QUrl(imageUrl));
    imageView->show();

    auto* close = new Button(mask);
    close->setObjectName("noticeClose");
    close->setImage(Resources::image("icon_guanbi"));
    close->setGeometry(QRectF(imageFrame.right(), imageFrame.top() - 30, 30, 30).toRect());
    close->setTapAction([this] { delAction(); });
    close->show();
}

void AppDelegate::delAction()
{
    if (!m_blackView)
        return;
    JYMaskView* mask = m_blackView;
    m_blackView = nullptr;
    for (QWidget* child : mask->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    mask->hide();
    mask->deleteLater();
}

// --- account refresh ---

void AppDelegate::getNewUserInfoNetworkRequest(const QString& keepCode)
{
    const QString params = RequestEnvelope::paramText({{"userId", storedText(AccountKeys::userId)},
                                                       {"mobile", storedText(AccountKeys::phoneNo)},
                                                       {"invitationCode", keepCode}});
    RequestEnvelope::post(apiUrl("/gainUserInfo"), params, this, [this](const QJsonValue& result, const auto&) {
        if (!succeeded(result))
            return;
        if (Json::intValue(Json::value(result, "userInfo"), "expired") != 1)
            return;
        defaults().setBool(oneTimeTextKey, true);
        showAlert(ExpiredCodeAlertTag, std::nullopt, QStringLiteral("尊敬的用户，您的邀请码已经失效，即将退出登录，谢谢！"), this,
                  QStringLiteral("好"));
    });
}
