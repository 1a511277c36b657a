// Logging in and out again and again against a loopback back end.
//   BM_LoginLogoutCycles: 50 cycles in one process, each from the login screen (number, SMS code,
//     login) to the home screen, the personal centre over it, and the logout back to a new login
//     screen. "rss_5_mb" and "rss_50_mb" are the resident memory after the 5th and the 50th cycle,
//     "growth_pct" the second against the first (aim: at most 10 %); "cycle_ms" the mean time of a
//     cycle, most of it the time each screen is given to settle.
#include "AccountScreens.h"
#include "HyperlinksButton.h"
#include "ProgramScreens.h"
#include "QtBenchmarkMain.h"
#include "RootScreens.h"
#include "YROiPhoneMineVC.h"
#include "YROiPhoneNewLoginVC.h"
#include "YROiPhoneRootVC.h"
#include "base/Settings.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/TextField.h"
#include "window/AlertView.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QInputMethodEvent>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

namespace {

// The back end: a code is always sent, every login succeeds, everything else answers nothing.
class LoopbackBackEnd
{
public:
    LoopbackBackEnd()
    {
        m_server.route("/yarrovideo/1.1.2/sendMessage", [] { return QHttpServerResponse(QJsonObject{{"status", 0}}); });
        m_server.route("/yarrovideo/1.1.2/userLogin",
                       [] { return QHttpServerResponse(QJsonObject{{"status", 0}, {"userId", "u-1"}}); });
        m_server.route("/yarrovideo/1.1.2/<arg>", [](const QString&) { return QHttpServerResponse(QJsonObject()); });
        m_port = m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

double residentMegabytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void type(QWidget* field, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

void settle(int ms)
{
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <class Screen>
Screen* waitForRoot(Window& window)
{
    Screen* screen = nullptr;
    (void)QTest::qWaitFor([&] { return (screen = qobject_cast<Screen*>(window.rootViewController())) != nullptr; }, 5000);
    return screen;
}

// One cycle from a login screen as the root to the next one.
bool cycle(Window& window)
{
    auto* login = waitForRoot<YROiPhoneNewLoginVC>(window);
    if (!login)
        return false;
    type(login->phoneNoTF(), "13912345678");
    QTest::mouseClick(login->getYanzhengmaBtn(), Qt::LeftButton);
    type(login->yanZhengMaTF(), "1234");
    QTest::mouseClick(login->loginBtn(), Qt::LeftButton);
    auto* home = waitForRoot<YROiPhoneRootVC>(window);
    if (!home)
        return false;
    settle(300);
    home->presentViewController(AccountScreens::makePersonalCentre(), false);
    settle(200);
    auto* centre = qobject_cast<YROiPhoneMineVC*>(home->presentedViewController());
    if (!centre)
        return false;
    centre->quitLoginAction();
    const QList<AlertView*> alerts = AlertView::visibleAlerts();
    if (alerts.isEmpty())
        return false;
    alerts.last()->clickButtonAtIndex(0);
    settle(100);
    return qobject_cast<YROiPhoneNewLoginVC*>(window.rootViewController()) != nullptr;
}

void BM_LoginLogoutCycles(benchmark::State& state)
{
    LoopbackBackEnd backEnd;
    QTemporaryDir dir;
    Storage::setRoot(dir.path());
    Settings::instance().set("ApiBaseUrl", backEnd.url("/yarrovideo/1.1.2"));
    Settings::instance().set("ApiRootUrl", backEnd.url("/yarrovideo"));
    Settings::instance().set("NetworkType", "wifi");
    UserDefaults::reload();
    ProgramScreens::install();

    for (auto _ : state) {
        Window window;
        window.makeKeyAndVisible();
        window.setRootViewController(RootScreens::makeLoginScreen());
        double after5 = 0;
        double after50 = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= 50; ++i) {
            if (!cycle(window)) {
                state.SkipWithError("a cycle did not complete");
                return;
            }
            malloc_trim(0);
            const double rss = residentMegabytes();
            if (i == 5)
                after5 = rss;
            if (i == 50)
                after50 = rss;
        }
        state.counters["cycle_ms"] = double(clock.elapsed()) / 50;
        state.counters["rss_5_mb"] = after5;
        state.counters["rss_50_mb"] = after50;
        state.counters["growth_pct"] = after5 > 0 ? (after50 / after5 - 1) * 100 : 0;
        window.setRootViewController(nullptr);
        settle(50);
    }
    Storage::setRoot({});
    UserDefaults::reload();
}
BENCHMARK(BM_LoginLogoutCycles)->Iterations(1)->Unit(benchmark::kSecond);
const BenchAim cyclesAim("BM_LoginLogoutCycles", "growth_pct", BenchAim::AtMost, 10);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
