/*
 * Starts a private X server and a window manager as child processes of the test program, waits
 * until each is ready, and stops them again. The constructor runs startServer, which learns the
 * display number from Xvfb through a pipe, and only on success startWindowManager, which waits
 * until openbox marks the root window. Either step records m_failure and stops what it started
 * when it fails. prepareProcess keeps one display for the whole run in a function-local static and
 * sets this process's environment to use it. forTests and unavailableReason later read that shared
 * state.
 */
#include "VirtualDisplay.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Upper bound in milliseconds for each of the two start-up waits, the X server's display number
// and the window manager's mark.
constexpr int startWaitMs = 15000;
// The root window's property the window manager's start-up command sets.
const QByteArray wmReadyProperty = "YARRO_WINDOW_MANAGER_READY";

// The run's display, kept in a function-local static. It is set only by prepareProcess and
// released by the handler that function registers with atexit.
std::unique_ptr<VirtualDisplay>& runDisplay()
{
    static std::unique_ptr<VirtualDisplay> display;
    return display;
}

// The reason unavailableReason reports. The default text stands when prepareProcess never started
// a display, including when it returned early for a test listing.
QString& runFailure()
{
    static QString failure = QStringLiteral("the test program was not started with YARRO_TEST_DISPLAY=virtual");
    return failure;
}

// Starts program with arguments as a child that ends with this process; keepFd stays open in it.
pid_t spawn(const QByteArray& program, const QList<QByteArray>& arguments, const QByteArray& display, int keepFd = -1)
{
    // Taken before the fork so the child can tell whether its parent has already gone.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: gone with the test program, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, the death signal would never come, so the child
    // quits instead of outliving the run.
    if (getppid() != parent)
        _exit(127);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    // The child's standard streams go to /dev/null so its output does not mix with the test log.
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
    // Closes inherited descriptors such as the parent's pipes and sockets. Only keepFd survives,
    // which for Xvfb is the write end of the display-number pipe.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    // execvp returns only on failure; exit code 127 then ends the child without running the
    // parent's atexit handlers.
    execvp(program.constData(), argv.data());
    _exit(127);
}

// Ends a child politely, then by force, and sets pid to -1. A second call, or isRunning, then sees
// it as gone.
void stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    // SIGTERM first, then up to 100 checks 20 ms apart, about two seconds, before SIGKILL and a
    // blocking wait.
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Also reaps the child when it has ended, so a dead server is not left as a zombie while the
// start-up loops poll it.
bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

// The window manager is started only on a running server; a failure in either leaves isRunning
// false and the reason in m_failure.
VirtualDisplay::VirtualDisplay(QSize screenSize)
    : m_screenSize(screenSize)
{
    if (startServer())
        startWindowManager();
}

// The window manager goes first, while its X server is still there to talk to.
VirtualDisplay::~VirtualDisplay()
{
    stop(m_wmPid);
    stop(m_xPid);
}

// Leaves m_name set only on success; m_xPid is stopped again on every failure after the spawn.
bool VirtualDisplay::startServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_failure = QStringLiteral("Xvfb is not installed (scripts/install-deps installs it)");
        return false;
    }
    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    // Xvfb writes its chosen display number to fds[1], followed by a newline.
    if (pipe(fds) != 0) {
        m_failure = QStringLiteral("no pipe");
        return false;
    }
    // With the default size this gives "1920x1080x24": one screen at 24-bit depth.
    const QByteArray screen = QStringLiteral("%1x%2x24").arg(m_screenSize.width()).arg(m_screenSize.height()).toUtf8();
    // -noreset keeps the server up when its last client disconnects, so it lasts from test to
    // test.
    m_xPid = spawn(xvfb.toLocal8Bit(),
                   {"-displayfd", QByteArray::number(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                   {}, fds[1]);
    // The parent closes its write end, so a read returns 0 (end of file) once Xvfb exits without
    // writing.
    close(fds[1]);
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // Polls in 100 ms slices until a full line has arrived, the 15 s limit passes, the pipe ends
    // or the server exits.
    while (clock.elapsed() < startWaitMs && !number.endsWith('\n')) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            // An error or end of file means no number is coming.
            if (n <= 0)
                break;
            number.append(buffer, n);
        }
        if (m_xPid <= 0 || exited(m_xPid))
            break;
    }
    close(fds[0]);
    // Without the trailing newline the number may be partial, so it counts as a failed start.
    if (!number.endsWith('\n')) {
        m_failure = QStringLiteral("Xvfb did not start");
        stop(m_xPid);
        return false;
    }
    // A pipe content of "99\n" gives the name ":99".
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

// Also stops the X server on failure, so a VirtualDisplay either has both processes or neither.
bool VirtualDisplay::startWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        m_failure = QStringLiteral("openbox is not installed (scripts/install-deps installs it)");
        stop(m_xPid);
        return false;
    }
    // Ready once it has run its start-up command, which marks the root window: it names itself to
    // other programs (wmctrl -m) before it manages windows, and a window mapped in between may
    // never be shown.
    m_wmPid = spawn(openbox.toLocal8Bit(),
                    {"--sm-disable", "--startup", "xprop -root -f " + wmReadyProperty + " 8s -set " + wmReadyProperty + " 1"},
                    m_name.toLocal8Bit());
    // Each loop pass runs xprop and wmctrl through run(), which points them at this display by its
    // environment.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startWaitMs) {
        if (m_wmPid <= 0 || exited(m_wmPid))
            break;
        QString marked;
        // Ready only when the start-up command has set the property to 1 and wmctrl -m succeeds,
        // meaning the window manager answers as one.
        if (run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(wmReadyProperty)}, &marked)
            && marked.contains(QLatin1String("= \"1\"")) && run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}))
            return true;
        QThread::msleep(50);
    }
    m_failure = QStringLiteral("the window manager did not start on %1").arg(m_name);
    stop(m_wmPid);
    stop(m_xPid);
    return false;
}

// QT_QPA_PLATFORM is forced to xcb, so a Qt child uses DISPLAY even on a desktop session.
QProcessEnvironment VirtualDisplay::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_name);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Dropped so nothing in the child is pointed at a Wayland session.
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

// Blocks for up to 10 s. Any output read so far is still returned when the command times out.
bool VirtualDisplay::run(const QString& program, const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // waitForFinished returns false both on timeout and when the program cannot be started.
    const bool finished = process.waitForFinished(10000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // A command that did not finish is killed and waited for, so it never outlives the call.
    if (!finished) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    // A crash counts as failure even when the exit code happens to be 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Has to run before the application object is made, because Qt reads QT_QPA_PLATFORM and DISPLAY
// when the application starts up.
void VirtualDisplay::prepareProcess(int argc, char** argv)
{
    if (qEnvironmentVariable("YARRO_TEST_DISPLAY") != QLatin1String("virtual"))
        return;
    // Listing the tests needs no display.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--gtest_list_tests"))
            return;
    // The default screen size, 1920x1080.
    auto display = std::make_unique<VirtualDisplay>();
    // On failure the run still continues, offscreen; each test that requires the display then
    // skips with this reason.
    if (!display->isRunning()) {
        runFailure() = display->failure();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    qputenv("DISPLAY", display->name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    // An empty reason tells unavailableReason's callers that the display is there.
    runFailure().clear();
    runDisplay() = std::move(display);
    // Stopped at the end of the run, after the application is gone.
    std::atexit([] { runDisplay().reset(); });
}

// Null when prepareProcess left the run offscreen or was never called.
VirtualDisplay* VirtualDisplay::forTests()
{
    return runDisplay().get();
}

// Returned by value, a copy of the static text.
QString VirtualDisplay::unavailableReason()
{
    return runFailure();
}

// Window id 0 grabs the whole screen rather than one window. The result is a null image when there
// is no primary screen.
QImage VirtualDisplay::screenshot()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}
