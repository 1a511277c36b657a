#pragma once

#include "window/AlertView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

class HostReachability;
class ImageView;
class JYMaskView;
struct Notification;
class Timer;
class ViewController;
class Window;

// The application's delegate: it owns the one window and runs the launch (splash and logo
// animation and the sharing registration; once the window's first picture is up, the
// reachability watch, analytics and the install and start-up reports; then the first screen),
// answers the application's lifecycle and the addresses other
// applications open it with, sends the usage reports, the version check, the service notices and
// the account refresh, and handles the buttons of the alerts it shows.
//
// On the desktop the application "resigns active" when its window is minimised or hidden and
// "becomes active" when the window is back; focus changes alone are not lifecycle events.
class AppDelegate : public QObject, public AlertViewDelegate
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // --- application lifecycle ---
    // The launch (application:didFinishLaunchingWithOptions:); the options are not read.
    bool application(const QVariantMap& didFinishLaunchingWithOptions = {});
    // Portrait, landscape left and landscape right (26); each screen narrows it.
    unsigned applicationSupportedInterfaceOrientationsForWindow(Window* window) const;
    // An address another application opened us with: the sharing component's answer.
    bool applicationOpenURL(const QUrl& openURL, const QString& sourceApplication = {},
                            const QVariant& annotation = {});
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationWillTerminate() {}

    void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) override;

    // --- properties ---
    Window* window() const;
    ViewController* iphoneRootVC() const;
    ViewController* ipadRootVC() const { return nullptr; }  // never set
    ViewController* loginRootVC() const;
    ImageView* splashView() const;
    Timer* analysisTimer() const;
    bool isOpen() const { return m_isOpen; }

    HostReachability* hostReach() const { return m_hostReach; }
    Timer* hostReachTimer() const { return m_hostReachTimer; }
    int recondStatus() const { return m_recondStatus; }
    JYMaskView* blackView() const;
    double newSCREENW() const { return m_newSCREENW; }
    double newSCREENH() const { return m_newSCREENH; }
    ImageView* logoView() const;
    ImageView* logo2View() const;

    // --- launch steps ---
    void appAnimationView();
    // Once the first picture is up: the network watch, the analytics and the launch reports.
    void startLaunchServices();
    void addLogo2();
    void addRootViewController();
    void reachabilityChanged(const Notification& note);
    void updateInterfaceWithReachability(HostReachability* curReach);
    void addHostReachTimer();
    void removerHostReachTimer();
    void reachTimerAction();
    // Registers the messaging services' credentials of the settings with the sharing component
    // (the launch does it first; the desktop entry's schemes come from it too).
    static void registerShareServices();

    // --- usage reports ---
    void addTongji();
    void appDataAnalysis();
    void AnalysistimerFly(Timer* timer);

    // --- version check, notices, account refresh ---
    void checkVersionNetworkRequest();
    // type "must" or "auto".
    void onCheckVersion(const QString& type, const std::optional<QString>& Title,
                        const std::optional<QString>& Content);
    void noticeRequest();
    void addNoticeImg(const QString& imageUrl);
    void delAction();
    void getNewUserInfoNetworkRequest(const QString& keepCode);

    // A value as it goes into a report body: the characters that give a form body its fields
    // ("%", "&", "=", "+") are written as their %XX escapes, so a value can neither end its field
    // nor start another; everything else stays as it is for the service client's own escaping.
    static QString reportValue(const QString& value);
    // Whether an install reply (its text and media type) can be the install key: a plain text of
    // 1 to installKeyMaxLength characters, not labelled HTML, not beginning with markup or JSON
    // ("<", "{", "["), without control characters other than tabs and line ends. A page, an
    // error message or a body cut short is not a key.
    static bool isInstallKey(const std::optional<QString>& text, const QByteArray& mediaType);
    static constexpr qsizetype installKeyMaxLength = 256;
    // The most characters of a notice's title or image address kept in the user defaults.
    static constexpr qsizetype noticeKeepLength = 1024;

    // Alert tags.
    enum AlertTag {
        NetworkAlertTag = 1001,
        NoticeAlertTag = 1002,
        OptionalUpdateAlertTag = 1003,
        ExpiredCodeAlertTag = 1004,
        MandatoryUpdateAlertTag = 1005,
    };
    static constexpr qint64 hostReachDelayMs = 10000;
    static constexpr qint64 analysisDelayMs = 300000;

private:
    void forcedLogout();
    void openStorePage();
    QString apiUrl(const QString& path) const;

    QPointer<Window> m_window;
    QPointer<ViewController> m_iphoneRootVC;
    QPointer<ViewController> m_loginRootVC;
    QPointer<ImageView> m_splashView;
    QPointer<ImageView> m_logoView;
    QPointer<ImageView> m_logo2View;
    QPointer<Timer> m_analysisTimer;
    bool m_isOpen = false;

    HostReachability* m_hostReach = nullptr;
    Timer* m_hostReachTimer = nullptr;
    int m_recondStatus = 0;
    QPointer<JYMaskView> m_blackView;
    double m_newSCREENW = 0;
    double m_newSCREENH = 0;
};
