#pragma once

#include "window/ViewController.h"

#include <QUrl>

class Button;
class MediaPlayer;
class VideoSurface;

// A full-screen movie player screen for one address: the picture over black, a Done button and
// a play/pause button. It reports the end of playback (the item played to its end, failed, or the
// user pressed Done) with playbackDidFinish; a Done that nobody answers by dismissing the screen
// dismisses it. What plays is what MediaPlayer plays: http, https and allowed files only.
class MoviePlayerViewController : public ViewController
{
    Q_OBJECT
public:
    enum class FinishReason { PlaybackEnded, PlaybackError, UserExited };
    Q_ENUM(FinishReason)

    explicit MoviePlayerViewController(const QUrl& contentUrl, QWidget* parent = nullptr);
    ~MoviePlayerViewController() override;

    QUrl contentUrl() const { return m_contentUrl; }
    // Playback starts by itself once the item is loaded (default true).
    void setShouldAutoplay(bool autoplay) { m_shouldAutoplay = autoplay; }
    bool shouldAutoplay() const { return m_shouldAutoplay; }

    // Loads the item (once); it plays when shouldAutoplay is set.
    void prepareToPlay();
    void play();
    void pause();
    // The player, made by prepareToPlay (null before).
    MediaPlayer* player() const { return m_player; }

    Button* doneButton() const { return m_doneButton; }
    Button* playPauseButton() const { return m_playPauseButton; }
    VideoSurface* surface() const { return m_surface; }

signals:
    void playbackDidFinish(MoviePlayerViewController::FinishReason reason);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void updatePlayPause();
    void finish(FinishReason reason);

    QUrl m_contentUrl;
    bool m_shouldAutoplay = true;
    MediaPlayer* m_player = nullptr;
    VideoSurface* m_surface = nullptr;
    Button* m_doneButton = nullptr;
    Button* m_playPauseButton = nullptr;
};
