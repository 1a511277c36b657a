/*
 * Runs the part the live screens share: it owns the player panel built by initPlayerUI, fetches
 * and keeps the guest token, and tunes portal channels through a chain of three callbacks (the
 * play reply, the playlist, the background variant choice). Every callback first asks isLeaving,
 * and each stage of the play chain also checks that its generation is still the last one sent. The
 * accessors return null or empty values until initPlayerUI has run.
 */
#include "LivePlayerScreen.h"

#include "LivePortal.h"
#include "OutageRetry.h"
#include "views/Button.h"
#include "views/Label.h"

LivePlayerScreen::LivePlayerScreen(QWidget* parent)
    : YRORootVC(parent)
    , m_loginRetry(std::make_unique<OutageRetry>(this, [this] {
        // One on its way decides.
        if (m_loginsInFlight == 0 && !m_tokenStr)
            getGuestTokenDataNetworkRequest();
    }))
{
}

LivePlayerScreen::~LivePlayerScreen()
{
    // Set before the panel goes, so a reply delivered during teardown is ignored.
    m_leaving = true;
    // The panel takes its mask off the key window.
    delete m_panel;
}

void LivePlayerScreen::initPlayerUI(LivePlayerPanel::Style style, std::function<void()> backAction,
                                    std::function<void()> qualityAction)
{
    m_panel = new LivePlayerPanel(this, screenMetrics(), std::move(style));
    m_panel->playerBackButton()->setTapAction(std::move(backAction));
    m_panel->qualityButton()->setTapAction(std::move(qualityAction));
}

QStringList LivePlayerScreen::selectUrlArr() const
{
    return m_panel ? m_panel->variants() : QStringList();
}

QStringList LivePlayerScreen::episodePlayTypeArr() const
{
    return m_panel ? m_panel->labels() : QStringList();
}

qint64 LivePlayerScreen::firstPath() const
{
    return m_panel ? m_panel->firstPath() : 0;
}

FMGVideoPlayView* LivePlayerScreen::fmVideoPlayer() const
{
    return m_panel ? m_panel->player() : nullptr;
}

Label* LivePlayerScreen::episodePlayLb() const
{
    return m_panel ? m_panel->channelLabel() : nullptr;
}

Button* LivePlayerScreen::episodePlayTypeBtn() const
{
    return m_panel ? m_panel->qualityButton() : nullptr;
}

TableView* LivePlayerScreen::episodePlayTypeTableView() const
{
    return m_panel ? m_panel->menu() : nullptr;
}

JYMaskView* LivePlayerScreen::blackView() const
{
    return m_panel ? m_panel->mask() : nullptr;
}

Button* LivePlayerScreen::playerBackButton() const
{
    return m_panel ? m_panel->playerBackButton() : nullptr;
}

void LivePlayerScreen::openPlayer(const QString& address)
{
    if (m_panel)
        m_panel->openPlayer(address);
}

void LivePlayerScreen::leave()
{
    // Set first, so replies that arrive while the dismissal animates are already dropped.
    m_leaving = true;
    if (m_panel)
        m_panel->stopForLeaving();
    dismissViewController(true);
}

bool LivePlayerScreen::isLeaving() const
{
    return m_leaving || isBeingDismissed();
}

void LivePlayerScreen::getGuestTokenDataNetworkRequest()
{
    ++m_loginsInFlight;
    LivePortal::postGuestLogin(this, [this](const QJsonValue& reply, bool failed) {
        // Counted down before the leaving check, so the in-flight count stays exact even for
        // replies that are then ignored.
        --m_loginsInFlight;
        if (isLeaving())
            return;
        m_guestLoginOut = failed;
        // A failure while a token is already held is reported as success, which ends the retrying;
        // only a screen without a token keeps retrying.
        if (failed && !m_tokenStr)
            m_loginRetry->failed(LivePortal::guestLoginUrl());
        else
            m_loginRetry->succeeded();
        // A token replaces the held one; a reply without one keeps the old token but still calls
        // guestLoginGaveNoToken.
        if (const auto token = LivePortal::tokenOf(reply)) {
            m_tokenStr = token;
            guestLoginGaveToken();
        } else {
            guestLoginGaveNoToken();
        }
    });
}

void LivePlayerScreen::playPortalChannel(const QJsonValue& channelId, LiveVariantChoice::Rule rule,
                                         std::function<void(bool current)> replied)
{
    const quint64 generation = beginPlay();
    LivePortal::postTvPlay(this, m_tokenStr.value_or(QString()), channelId,
                           [this, generation, rule, replied = std::move(replied)](const QJsonValue& reply, bool failed) {
        if (isLeaving())
            return;
        // replied also hears stale replies, with false, before they are dropped below.
        if (replied)
            replied(isCurrentPlay(generation));
        if (!isCurrentPlay(generation))
            return;
        // A failed reply is still passed on to playInfoOf, so the chain stops only when no play
        // info can be read from it.
        if (failed)
            playRequestFailed();
        const auto info = LivePortal::playInfoOf(reply);
        if (!info)
            return;
        m_panel->channelLabel()->setText(info->name);
        const QString playLink = info->playLink;
        LivePortal::getPlaylist(this, playLink, [this, generation, rule, playLink](const QString& playlist) {
            // Each stage checks again: with channel A sent as generation 1 and B as 2, A's
            // playlist arriving after B was asked for sees 1 ≠ 2 and stops here.
            if (isLeaving() || !isCurrentPlay(generation))
                return;
            LiveVariantChoice::chooseInBackground(this, rule, playlist, playLink,
                                                  [this, generation](const LiveVariantChoice::Choice& choice) {
                if (isLeaving() || !isCurrentPlay(generation))
                    return;
                m_panel->playChoice(choice);
            });
        });
    });
}
