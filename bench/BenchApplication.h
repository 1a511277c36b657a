#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

// The application of a bench program. Beside what QApplication does it watches the main thread's
// events as they are delivered:
// - how long the main thread was held by one event at most (the outermost delivery; an event
//   delivered inside another's handling counts as part of it), so that a bench can tell whether
//   any piece of work kept the window from its next frame;
// - when a view has been painted: Qt paints and flushes a top-level window in one update request,
//   so the end of the first update request of the view's window after which a condition holds (a
//   frame in the video view) is the moment that picture reached the screen.
class BenchApplication : public QApplication
{
public:
    BenchApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }

    static BenchApplication* instance() { return static_cast<BenchApplication*>(QCoreApplication::instance()); }

    // The longest single event delivery on the main thread since the last call, in milliseconds.
    double takeLongestEventMs()
    {
        return std::exchange(m_longestEventNs, 0) / 1e6;
    }

    // Calls done once, when the window view is in (then) has finished an update (painted and
    // flushed) with shown() true at its end. A later call replaces an earlier one that has not
    // fired.
    void whenPainted(QWidget* view, std::function<bool()> shown, std::function<void()> done)
    {
        m_paintView = view;
        m_shown = std::move(shown);
        m_painted = std::move(done);
    }
    void stopWatchingPaints()
    {
        m_paintView = nullptr;
        m_shown = nullptr;
        m_painted = nullptr;
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const bool outermost = m_depth++ == 0;
        QElapsedTimer held;
        if (outermost)
            held.start();
        // The receiver may be deleted while the event is handled: it is compared, never used.
        const bool update = event->type() == QEvent::UpdateRequest && m_paintView && receiver == m_paintView->window();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        if (outermost)
            m_longestEventNs = std::max(m_longestEventNs, held.nsecsElapsed());
        if (update && m_painted && m_shown && m_shown()) {
            auto done = std::exchange(m_painted, nullptr);
            m_shown = nullptr;
            m_paintView = nullptr;
            done();
        }
        return handled;
    }

private:
    int m_depth = 0;
    qint64 m_longestEventNs = 0;
    QPointer<QWidget> m_paintView;
    std::function<bool()> m_shown;
    std::function<void()> m_painted;
};
