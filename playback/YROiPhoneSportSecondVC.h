#pragma once

#include "YRORootVC.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Button;
class FMGVideoPlayView;
class JYMaskView;
class Label;
class LivePlayerPanel;
class TableView;

// The sports screen: two fixed sports channels of the live-TV portal as the two halves of a
// picture. A tap on a half tunes its channel and plays it in a player that covers the screen,
// with a quality menu of the stream's variants. A tapped half rests for 5 seconds. It dismisses
// itself from its own back button.
//
// Play requests are numbered: a reply to an older one than the last sent is dropped, so the
// name and the picture belong to the half tapped last. Once the screen leaves, no late reply
// has any effect.
class YROiPhoneSportSecondVC : public YRORootVC
{
    Q_OBJECT
public:
    explicit YROiPhoneSportSecondVC(QWidget* parent = nullptr);
    ~YROiPhoneSportSecondVC() override;

    std::optional<QString> tokenStr() const { return m_tokenStr; }
    QStringList selectUrlArr() const;
    QStringList episodePlayTypeArr() const;
    qint64 firstPath() const;

    // The two halves (tags 1000 and 1001).
    QList<Button*> halves() const { return m_halves; }
    Button* backButton() const { return m_backButton; }
    FMGVideoPlayView* fmVideoPlayer() const;
    Label* episodePlayLb() const;
    Button* episodePlayTypeBtn() const;
    TableView* episodePlayTypeTableView() const;
    JYMaskView* blackView() const;
    Button* playerBackButton() const;

    // --- actions ---
    void gobackAction();
    // A half tapped.
    void playAction(Button* sender);
    // The half takes taps again.
    void btnEnabled(Button* sender);
    // The back button on the player's top bar.
    void backAction();
    // The quality button.
    void tiyuEpisodePlayAction();
    void openPlayer(const QString& address);

    // --- requests ---
    void getGuestTokenDataNetworkRequest();
    void getPlayUrlDataNetworkRequestById(const QString& channelId);

    // The portal channel of a half: "605" for tag 1001, "619" for any other.
    static QString channelIdForTag(int tag);

    static constexpr int halfTagBase = 1000;
    // How long a tapped half rests.
    static constexpr qint64 halfRestMs = 5000;

protected:
    void viewDidLoad() override;

private:
    void initBaseViewUI();
    void initTopUI();
    void initBottomUI();
    void initPlayerUI();
    bool isLeaving() const;

    std::optional<QString> m_tokenStr;
    bool m_leaving = false;
    // Number of the last play request sent.
    quint64 m_playGeneration = 0;

    Button* m_backButton = nullptr;
    QList<Button*> m_halves;
    LivePlayerPanel* m_panel = nullptr;
};
