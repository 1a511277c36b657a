#pragma once

#include "ViewController.h"

#include <QUrl>

class Button;
class Label;
class MediaPlayer;
class Slider;
class Timer;
class VideoSurface;
class View;

// A full-screen movie player screen: the picture over the whole screen, and, with the
// full-screen control style, a top bar with a done button and a bottom bar with play/pause, the
// position and the time. The movie finishes when it plays to its end, when it fails, or when the
// user is done; then the screen posts playbackDidFinishNotification (sender: the screen, user
// info "reason": "ended", "error" or "userExited") and emits playbackDidFinish. The presenting
// screen dismisses it.
class MoviePlayerViewController : public ViewController
{
    Q_OBJECT
public:
    enum class ControlStyle { None, Embedded, Fullscreen };
    enum class FinishReason { Ended, Error, UserExited };

    static const QString playbackDidFinishNotification;

    explicit MoviePlayerViewController(const QUrl& contentUrl, QWidget* parent = nullptr);
    ~MoviePlayerViewController() override;

    QUrl contentUrl() const { return m_contentUrl; }
    MediaPlayer* player() const { return m_player; }
    VideoSurface* surface() const { return m_surface; }

    void setControlStyle(ControlStyle style);
    ControlStyle controlStyle() const { return m_controlStyle; }
    // Play as soon as the movie is prepared (the default).
    void setShouldAutoplay(bool autoplay) { m_shouldAutoplay = autoplay; }
    bool shouldAutoplay() const { return m_shouldAutoplay; }
    // Loads the movie (once); it plays at once when it should autoplay.
    void prepareToPlay();
    bool isFinished() const { return m_finished; }

    Button* doneButton() const { return m_doneButton; }
    Button* playButton() const { return m_playButton; }
    Slider* positionSlider() const { return m_slider; }
    Label* timeLabel() const { return m_timeLabel; }

    unsigned supportedInterfaceOrientations() const override { return Orientation::Landscape; }

signals:
    void playbackDidFinish(MoviePlayerViewController::FinishReason reason);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
    void finish(FinishReason reason);
    void updatePosition();
    void togglePlay();

    QUrl m_contentUrl;
    MediaPlayer* m_player = nullptr;
    VideoSurface* m_surface = nullptr;
    View* m_topBar = nullptr;
    View* m_bottomBar = nullptr;
    Button* m_doneButton = nullptr;
    Button* m_playButton = nullptr;
    Slider* m_slider = nullptr;
    Label* m_timeLabel = nullptr;
    Timer* m_positionTimer = nullptr;
    ControlStyle m_controlStyle = ControlStyle::Embedded;
    bool m_shouldAutoplay = true;
    bool m_prepared = false;
    bool m_finished = false;
};
