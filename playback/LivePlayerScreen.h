#pragma once

#include "LivePlayerPanel.h"
#include "LiveVariantChoice.h"
#include "YRORootVC.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Button;
class FMGVideoPlayView;
class JYMaskView;
class Label;
class OutageRetry;
class TableView;

// What the two live screens share: the whole-screen player with its top bar and quality menu
// (LivePlayerPanel), the portal's guest token, and tuning a portal channel (the play request,
// then its master playlist, then the screen's own choice among the variants).
//
// Play requests are numbered: a reply to an older one than the last sent is dropped, so the name
// and the picture belong to the channel chosen last. Once the screen leaves (its back button, or
// however it is torn down), no late reply has any effect and the panel's mask is gone.
//
// A guest login that fails (no reply, or none that reads) is sent again by itself until one
// comes (OutageRetry), so that a screen opened while the portal was out of reach can tune its
// channels once it is back.
class LivePlayerScreen : public YRORootVC
{
    Q_OBJECT
public:
    ~LivePlayerScreen() override;

    // The portal's guest token; none until a guest login answers with one.
    std::optional<QString> tokenStr() const { return m_tokenStr; }
    // The addresses of the quality menu, row for row, and its labels as last built.
    QStringList selectUrlArr() const;
    QStringList episodePlayTypeArr() const;
    qint64 firstPath() const;

    FMGVideoPlayView* fmVideoPlayer() const;
    Label* episodePlayLb() const;
    Button* episodePlayTypeBtn() const;
    TableView* episodePlayTypeTableView() const;
    JYMaskView* blackView() const;
    Button* playerBackButton() const;

    // Plays an address (trimmed) in the whole-screen player.
    void openPlayer(const QString& address);
    // Asks the portal for a guest token.
    void getGuestTokenDataNetworkRequest();
    // Whether the last guest login got no reply and no token is held: the login is asked again
    // by itself, and a portal channel cannot be tuned meanwhile.
    bool isGuestLoginOut() const { return m_guestLoginOut && !m_tokenStr; }

    // What the live screens say when what they need cannot be had over the network.
    static QString networkFailureText() { return QStringLiteral("请检查网络情况"); }

protected:
    explicit LivePlayerScreen(QWidget* parent = nullptr);

    // Builds the player, its top bar and the quality menu over everything else; backAction and
    // qualityAction are the screen's own actions of the player's back and quality buttons.
    void initPlayerUI(LivePlayerPanel::Style style, std::function<void()> backAction,
                      std::function<void()> qualityAction);
    LivePlayerPanel* panel() const { return m_panel; }

    // The screen's back button: playback stops, the mask leaves and the screen dismisses itself.
    void leave();
    bool isLeaving() const;

    // A guest login answered without a token, or failed.
    virtual void guestLoginGaveNoToken() {}
    // A guest login gave a token.
    virtual void guestLoginGaveToken() {}
    // The last play request sent got no reply (or none that reads).
    virtual void playRequestFailed() {}

    // Numbers a new play request; a reply belongs to the last one sent when isCurrentPlay.
    quint64 beginPlay() { return ++m_playGeneration; }
    bool isCurrentPlay(quint64 generation) const { return generation == m_playGeneration; }

    // Tunes a portal channel: the play request, the name on the top bar, the master playlist and
    // rule's choice among its variants (made off the main thread). replied runs on every play
    // reply that comes while the screen stays, with whether it answers the last request.
    void playPortalChannel(const QJsonValue& channelId, LiveVariantChoice::Rule rule,
                           std::function<void(bool current)> replied);

private:
    LivePlayerPanel* m_panel = nullptr;
    std::optional<QString> m_tokenStr;
    std::unique_ptr<OutageRetry> m_loginRetry;
    int m_loginsInFlight = 0;
    bool m_guestLoginOut = false;
    bool m_leaving = false;
    quint64 m_playGeneration = 0;
};
