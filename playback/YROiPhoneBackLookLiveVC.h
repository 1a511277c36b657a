#pragma once

#include "YRORootVC.h"

#include <QPointer>
#include <QSet>
#include <QString>

class Button;
class ImageView;
class Label;
class MoviePlayerViewController;

// The catch-up ("回看") screen, still a placeholder: a top bar with a back button and the title
// over a background that says "敬请期待". It can play a video in the full-screen movie player,
// which goes again when the video finishes; the placeholder stays.
class YROiPhoneBackLookLiveVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit YROiPhoneBackLookLiveVC(QWidget* parent = nullptr);
    ~YROiPhoneBackLookLiveVC() override;

    void gobackAction();
    // Plays a remote (http or https) address in the movie player.
    void openPlayer(const QString& address);
    // Plays the sample video (the setting BackLookSampleVideo).
    void testAction();
    // Plays the bundled stream "gfxm3.m3u8".
    void openLocalMovie();

    // The movie player openPlayer presented last.
    MoviePlayerViewController* player() const;
    Button* backButton() const { return m_backButton; }
    ImageView* background() const { return m_background; }
    Label* noticeLabel() const { return m_noticeLabel; }

protected:
    void viewDidLoad() override;

private:
    void initDataArr() {}
    void initBaseViewUI();
    void initTopUI();
    void initBottomUI();
    void watch(MoviePlayerViewController* movie);
    void present(MoviePlayerViewController* movie);
    void movieFinishedCallback(MoviePlayerViewController* movie);

    QPointer<MoviePlayerViewController> m_player;
    Button* m_backButton = nullptr;
    ImageView* m_background = nullptr;
    Label* m_noticeLabel = nullptr;
    QSet<const QObject*> m_finished;
};
