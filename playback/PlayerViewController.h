#pragma once

#include "window/ViewController.h"

#include <QPointer>
#include <QUrl>

class Animation;
class Button;
class MediaPlayer;
class PanoramaView;
class TapGestureRecognizer;

// The 360-degree video player screen: the stream fills the screen as a view into the sphere, with
// three buttons: close, the display mode ("正常" one picture, "眼镜" two side by side for viewing
// glasses) and the interaction mode ("触摸" dragging turns the view, "移动" turning the device
// does, by dragging where the device has no rotation sensor). A tap anywhere fades the buttons
// out, the next one back in. The screen opens in the glasses and motion modes.
//
// Only http and https streams play (a local file through initLocalParams); any other address
// leaves an inert screen that can only be closed. When the stream ends or fails the last picture
// stays.
class PlayerViewController : public ViewController
{
    Q_OBJECT
public:
    explicit PlayerViewController(QWidget* parent = nullptr);
    ~PlayerViewController() override;

    // Keeps the stream address and starts playing it in the 360-degree view.
    void initParams(const QUrl& url);
    // Keeps the address of a local file and plays it; nothing more when a player is built.
    void initLocalParams(const QUrl& fileUrl);
    QUrl url() const { return m_url; }

    // The player of the stream; none before initParams or initLocalParams.
    MediaPlayer* videoPlayerView() const { return m_player; }
    PanoramaView* vrLibrary() const { return m_vrLibrary; }
    Button* mCloseBtn() const { return m_closeBtn; }
    Button* mDisplayBtn() const { return m_displayBtn; }
    Button* mInteractiveBtn() const { return m_interactiveBtn; }
    bool isShowToolView() const { return m_isShowToolView; }

    void onCloseBtnClicked();
    void onDisplayModeBtnClicked();
    void onInteractiveModeBtnClicked();
    void tapView();

    unsigned supportedInterfaceOrientations() const override { return Orientation::Landscape; }

    static constexpr qint64 fadeMs = 1000;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initPlayer();
    void initLocalFilePlayer();
    void buildPlayer();
    void showToolView();
    void syncDisplayLabel();
    void syncInteractiveLabel();
    void layoutButtons();

    QUrl m_url;
    MediaPlayer* m_player = nullptr;
    PanoramaView* m_vrLibrary = nullptr;
    Button* m_closeBtn = nullptr;
    Button* m_displayBtn = nullptr;
    Button* m_interactiveBtn = nullptr;
    TapGestureRecognizer* m_tap = nullptr;
    QPointer<Animation> m_fade;
    bool m_isShowToolView = false;
};
