#pragma once

#include "LivePlayerScreen.h"

#include <QList>
#include <QString>


class Button;

// The sports screen: two fixed sports channels of the live-TV portal as the two halves of a
// picture. A tap on a half tunes its channel and plays it in a player that covers the screen,
// with a quality menu of the stream's variants. A tapped half rests for 5 seconds. It dismisses
// itself from its own back button. The name and the picture belong to the half tapped last.
class YROiPhoneSportSecondVC : public LivePlayerScreen
{
    Q_OBJECT
public:
    explicit YROiPhoneSportSecondVC(QWidget* parent = nullptr);
    ~YROiPhoneSportSecondVC() override;

    // The two halves (tags 1000 and 1001).
    QList<Button*> halves() const { return m_halves; }
    Button* backButton() const { return m_backButton; }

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

    // --- requests ---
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
    Button* m_backButton = nullptr;
    QList<Button*> m_halves;
};
