/*
 * Builds a full-screen 360-degree playback screen. A panorama view fills the controller, a close
 * button sits at the top left, and two mode buttons sit at the top right; the mode buttons' titles
 * follow the panorama's current modes. initParams or initLocalParams stores the address. Once the
 * view is loaded, a MediaPlayer is built only if the address passes its check, then handed to the
 * panorama and started. Each tap fades all three buttons together over fadeMs, and closing stops
 * the player before asking the presenting controller to dismiss.
 */
#include "PlayerViewController.h"

#include "FMGVideoPlayView.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "media/MediaPlayer.h"
#include "media/PanoramaView.h"
#include "time/Animation.h"
#include "views/Button.h"
#include "views/Label.h"
#include "views/TapGestureRecognizer.h"
#include "window/Screen.h"

#include <QPalette>

namespace {

bool isStreamAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

// Gives the two mode buttons a shared look; their titles are filled in later by the sync
// functions.
Button* makeModeButton(QWidget* parent, const QString& name)
{
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setTitleColor(Qt::white);
    button->setTitleFont(Label::systemFont(15));
    button->setBackgroundColor(QColor(0, 0, 0, 110));
    button->setCornerRadius(6);
    return button;
}

} // namespace

PlayerViewController::PlayerViewController(QWidget* parent)
    : ViewController(parent)
{
    setObjectName(QStringLiteral("PlayerViewController"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    // Starts at the screen's size; layoutButtons follows any later resize.
    resize(Screen::bounds().size().toSize());
}

PlayerViewController::~PlayerViewController()
{
    // The view lets go of the player before the player goes.
    if (m_vrLibrary)
        m_vrLibrary->setPlayer(nullptr);
}

void PlayerViewController::viewDidLoad()
{
    // The whole screen is a full-screen state, left with its close button.
    setFullScreenState(true, [this] { m_closeBtn->click(); });
    // Created before the buttons, so the buttons stack above it. Mode 1 is passed for both display
    // and interaction.
    m_vrLibrary = new PanoramaView(this);
    m_vrLibrary->setDisplayMode(1);
    m_vrLibrary->setInteractiveMode(1);

    m_closeBtn = new Button(this);
    m_closeBtn->setObjectName(QStringLiteral("mCloseBtn"));
    m_closeBtn->setImage(Resources::image(QStringLiteral("btn_back")));
    m_closeBtn->setBackgroundColor(QColor(0, 0, 0, 110));
    m_closeBtn->setCornerRadius(6);
    m_closeBtn->setTapAction([this] { onCloseBtnClicked(); });

    m_displayBtn = makeModeButton(this, QStringLiteral("mDisplayBtn"));
    m_displayBtn->setTapAction([this] { onDisplayModeBtnClicked(); });
    m_interactiveBtn = makeModeButton(this, QStringLiteral("mInteractiveBtn"));
    m_interactiveBtn->setTapAction([this] { onInteractiveModeBtnClicked(); });
    syncDisplayLabel();
    syncInteractiveLabel();

    m_tap = new TapGestureRecognizer(this, [this] { tapView(); });
    layoutButtons();
}

void PlayerViewController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutButtons();
}

void PlayerViewController::layoutButtons()
{
    // A resize can arrive before viewDidLoad has created the children, and a null panorama view
    // marks that case.
    if (!m_vrLibrary)
        return;
    m_vrLibrary->setGeometry(rect());
    m_closeBtn->setGeometry(10, 10, 44, 32);
    // Pinned to the right edge: at a width of 1000 the interactive button spans 930 to 990 and the
    // display button 860 to 920.
    m_interactiveBtn->setGeometry(width() - 70, 10, 60, 32);
    m_displayBtn->setGeometry(width() - 140, 10, 60, 32);
}

void PlayerViewController::initParams(const QUrl& url)
{
    // The address only: a query may carry a token.
    yLog() << "地址:"
                  + Log::excerpt(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString());
    m_url = url;
    initPlayer();
}

void PlayerViewController::initLocalParams(const QUrl& fileUrl)
{
    m_url = fileUrl;
    initLocalFilePlayer();
}

void PlayerViewController::initPlayer()
{
    // Loads the view first so the panorama exists for buildPlayer. A rejected address still leaves
    // the loaded screen with its buttons.
    loadViewIfNeeded();
    if (!isStreamAddress(m_url)) {
        yLog() << "PlayerViewController: no stream address to play";
        return;
    }
    buildPlayer();
}

void PlayerViewController::initLocalFilePlayer()
{
    // A later local-file call after a player exists keeps the new URL but builds nothing.
    if (m_player)
        return;
    yLog() << "videoPlayerView";
    loadViewIfNeeded();
    if (!m_url.isLocalFile()) {
        yLog() << "PlayerViewController: no local file to play";
        return;
    }
    buildPlayer();
}

void PlayerViewController::buildPlayer()
{
    // Any earlier player is deleted here, and the panorama is pointed at the new one right after.
    delete m_player;
    m_player = new MediaPlayer(this);
    m_vrLibrary->setPlayer(m_player);
    m_player->replaceCurrentItem(m_url);
    m_player->play();
    connect(m_player, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
        if (status == MediaPlayer::Status::Failed)
            yWarn() << "PlayerViewController: the stream failed:" << m_player->errorText();
    });
    syncDisplayLabel();
    syncInteractiveLabel();
}

void PlayerViewController::tapView()
{
    showToolView();
}

void PlayerViewController::showToolView()
{
    // The flag's value before it flips picks the target: false fades to 0 and true to 1, so the
    // first tap hides the buttons. The fade starts from the close button's current opacity, so a
    // tap during a fade reverses from where it stands.
    const double target = m_isShowToolView ? 1.0 : 0.0;
    m_isShowToolView = !m_isShowToolView;
    QList<QPointer<Button>> buttons{m_closeBtn, m_displayBtn, m_interactiveBtn};
    const double from = FMGVideoPlayView::alphaOf(m_closeBtn);
    if (m_fade)
        m_fade->stop();
    m_fade = Animation::run(
        this, fadeMs,
        [buttons, from, target](double t) {
            for (const QPointer<Button>& button : buttons)
                if (button)
                    FMGVideoPlayView::setAlpha(button, from + (target - from) * t);
        },
        {}, Animation::Curve::EaseInOut);
}

void PlayerViewController::onCloseBtnClicked()
{
    if (m_player) {
        m_player->pause();
        m_player->clearCurrentItem();
    }
    // Without a presenting controller, the player stops but the screen stays.
    if (ViewController* presenting = presentingViewController())
        presenting->dismissViewController(true);
}

void PlayerViewController::onDisplayModeBtnClicked()
{
    m_vrLibrary->switchDisplayMode();
    syncDisplayLabel();
}

void PlayerViewController::onInteractiveModeBtnClicked()
{
    m_vrLibrary->switchInteractiveMode();
    syncInteractiveLabel();
}

void PlayerViewController::syncDisplayLabel()
{
    m_displayBtn->setTitle(m_vrLibrary->displayMode() != 0 ? QStringLiteral("眼镜") : QStringLiteral("正常"));
}

void PlayerViewController::syncInteractiveLabel()
{
    m_interactiveBtn->setTitle(m_vrLibrary->interactiveMode() != 0 ? QStringLiteral("移动")
                                                                    : QStringLiteral("触摸"));
}
