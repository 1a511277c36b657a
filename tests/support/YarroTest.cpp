#include "YarroTest.h"

#include "base/Settings.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "time/Clock.h"
#include "time/ManualClock.h"
#include "views/OnScreenKeyboard.h"
#include "window/Window.h"

#include <QApplication>
#include <QWidget>

YarroTest::YarroTest()
    : m_clock(std::make_unique<ManualClock>())
{
}

YarroTest::~YarroTest() = default;

void YarroTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    Storage::setRoot(m_dir.path() + "/home");
    Settings::instance().load(m_dir.path() + "/yarro.conf");
    Clock::install(m_clock.get());
    UserDefaults::reload();
}

void YarroTest::TearDown()
{
    delete m_window;
    m_window = nullptr;
    // Anything else the test left on screen goes too, while the manual clock is still in place
    // for the timers those widgets own.
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    flushEvents();
    Clock::install(nullptr);
    OnScreenKeyboard::shared().setStated(std::nullopt);
    Settings::instance().clear();
    // The files still being written go to this test's data root while it is there (the user
    // defaults' last changes too: reload writes them to the file they were made for).
    BackgroundFileWriter::shared().waitForAll();
    Storage::setRoot({});
    UserDefaults::reload();
}

void YarroTest::advance(qint64 ms)
{
    m_clock->advance(ms);
    flushEvents();
}

QString YarroTest::dataRoot() const
{
    return Storage::root();
}

void YarroTest::setSetting(const QString& key, const QString& value)
{
    Settings::instance().set(key, value);
}

void YarroTest::setScreenSize(const QString& size)
{
    setSetting(QStringLiteral("ScreenSize"), size);
    // The window takes its canvas size when made: a new one follows.
    delete m_window;
    m_window = nullptr;
}

Window* YarroTest::window()
{
    if (!m_window) {
        m_window = new Window;
        m_window->makeKeyAndVisible();
    }
    return m_window;
}

void YarroTest::flushEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
