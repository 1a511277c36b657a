#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

class ManualClock;
class QWidget;
class Window;

// The base of every test that touches the program: its own temporary data root and settings
// file, a manual clock, and a window made on demand. Everything made in a test is gone after it,
// and an on-screen keyboard a test stated shown or hidden goes back to the input method's word.
class YarroTest : public ::testing::Test
{
public:
    // Runs posted events, deferred deletes included.
    static void flushEvents();

protected:
    YarroTest();
    ~YarroTest() override;

    void SetUp() override;
    void TearDown() override;

    ManualClock& clock() { return *m_clock; }
    // Moves the manual clock on and lets posted events (deferred deletes among them) run.
    void advance(qint64 ms);
    QString dataRoot() const;
    // Sets a settings value for this test.
    void setSetting(const QString& key, const QString& value);
    // Sets the screen size ("667x375") for this test. A window already made is closed with the screens
    // on it; the next window() has a canvas of the new size.
    void setScreenSize(const QString& size);
    // The key window at the screen size of the settings, shown.
    Window* window();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ManualClock> m_clock;
    Window* m_window = nullptr;
};
