#pragma once

#include <QImage>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A virtual X server (Xvfb) with a small window manager (openbox) on it, for tests that look at
// the program as it is on a desktop: real windows the window manager resizes, maximizes and makes
// full screen, real keys and clicks, and screenshots of what the X server shows.
//
// A test program whose tests run there is started with YARRO_TEST_DISPLAY=virtual (yarro_tests
// DESKTOP): prepareProcess(), called by main before the application is made, starts the display
// for the whole run and points the program at it. When the display cannot start (no Xvfb, say),
// the run stays offscreen and each test skips with the reason (GTEST_SKIP in requireForTests).
class VirtualDisplay
{
public:
    // Starts Xvfb with one screen of that size, then the window manager, and waits for both.
    explicit VirtualDisplay(QSize screenSize = {1920, 1080});
    // Stops the window manager and the X server.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool isRunning() const { return m_xPid > 0 && m_wmPid > 0; }
    // Why it is not running.
    QString failure() const { return m_failure; }
    // ":N".
    QString name() const { return m_name; }
    QSize screenSize() const { return m_screenSize; }
    // An environment for a program run on this display (the xcb platform).
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    // Runs a command on this display to its end (xdotool, wmctrl); true when it exits with 0.
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;

    // --- the display of a test program's run ---
    static void prepareProcess(int argc, char** argv);
    // The display of this run, or null when the run is offscreen.
    static VirtualDisplay* forTests();
    // Why this run has no display ("" when it has one).
    static QString unavailableReason();
    // What the X server shows now, the whole screen (this process must be on the display).
    static QImage screenshot();

private:
    bool startServer();
    bool startWindowManager();

    QSize m_screenSize;
    QString m_name;
    QString m_failure;
    pid_t m_xPid = -1;
    pid_t m_wmPid = -1;
};

// In a test: skips it, with the reason, when the run has no virtual display.
#define YARRO_REQUIRE_VIRTUAL_DISPLAY()                                                             \
    do {                                                                                            \
        if (!VirtualDisplay::forTests())                                                            \
            GTEST_SKIP() << "no virtual X server: " << VirtualDisplay::unavailableReason().toStdString(); \
    } while (false)
