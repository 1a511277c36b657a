#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class ImageView;
class Label;
class Timer;

// The three-second countdown before a programme's first play: a loading picture over the poster
// with a large "3", "2", "1" in its middle, one a second; at the third second the picture goes
// and the finish call runs. The countdown belongs to its parent object (the page): it stops when
// the page goes, and stop() ends it without the finish call.
class PlayCountdown : public QObject
{
    Q_OBJECT
public:
    explicit PlayCountdown(QObject* parent);
    ~PlayCountdown() override;

    // Starts counting over frame in container (a running countdown is left as it is: false).
    bool start(QWidget* container, const QRectF& frame, std::function<void()> finished);
    // Ends a running countdown without its finish call and removes the picture.
    void stop();
    bool isRunning() const;

    ImageView* loadingImg() const;
    // What the next tick will show.
    qint64 loadingCount() const { return m_loadingCount; }

    // The tag of the count's label.
    static constexpr int labelTag = 2345;
    static constexpr qint64 tickMs = 1000;

private:
    void timerFly();
    void removeViews();

    QPointer<ImageView> m_loadingImg;
    QPointer<Label> m_label;
    std::unique_ptr<Timer> m_loadingTimer;
    qint64 m_loadingCount = 0;
    std::function<void()> m_finished;
};
