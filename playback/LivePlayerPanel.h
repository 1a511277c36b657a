#pragma once

#include "JYMaskView.h"
#include "LiveVariantChoice.h"
#include "ScreenMetrics.h"
#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class Button;
class FMGVideoPlayView;
class Label;
class TableView;
class ViewController;

// The whole-screen player of the live screens and what they put on its top bar: the channel
// name, a back button over the player's own and the quality button, whose menu of the stream's
// variants drops onto a dimming mask on the key window (the top 40 points stay free, so the bar
// stays usable while the menu is open). The player fills the screen, so its tool bar offers no
// full-screen toggle.
//
// The panel belongs to its screen. It stops playback when the screen goes, and the mask leaves
// the key window with the panel however the screen is torn down.
class LivePlayerPanel : public QObject, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    struct Style
    {
        // The quality button's title until a row is chosen.
        QString qualityTitle;
        // Reuse identifier of the menu's rows.
        QString menuCellIdentifier;
        // The menu's row labels for a list of that many addresses.
        std::function<QStringList(qsizetype count)> menuLabels;
    };

    LivePlayerPanel(ViewController* screen, const ScreenMetrics& metrics, Style style);
    ~LivePlayerPanel() override;

    FMGVideoPlayView* player() const { return m_player; }
    Label* channelLabel() const { return m_channelLabel; }
    Button* playerBackButton() const { return m_playerBackButton; }
    Button* qualityButton() const { return m_qualityButton; }
    JYMaskView* mask() const { return m_mask; }
    TableView* menu() const { return m_menu; }

    // The addresses the menu offers, row for row.
    QStringList variants() const { return m_variants; }
    void setVariants(const QStringList& variants) { m_variants = variants; }
    // The menu's labels as built when it last opened.
    QStringList labels() const { return m_labels; }
    // The menu row of the quality now playing.
    qint64 firstPath() const { return m_firstPath; }
    void setFirstPath(qint64 row) { m_firstPath = row; }
    // A new channel: the menu opens on its first row and the button shows its first title.
    void resetQuality();

    // Plays an address (trimmed) in the player and shows the player.
    void openPlayer(const QString& address);
    // Plays the variant chosen from a playlist: a list replaces the menu's and shows the quality
    // button; without one the button is hidden and the menu keeps its list.
    void playChoice(const LiveVariantChoice::Choice& choice);
    // The quality button: toggles its selection, which opens or closes the menu.
    void toggleMenu();
    void openMenu();
    void closeMenu();
    // A row of the menu chosen: its address plays.
    void chooseRow(qint64 row);
    // The player's back button: playback stops and the stream is unloaded (nothing more of it is
    // fetched); the player, its bars and the menu close.
    void closePlayer();
    // The screen is going: playback stops, the stream is unloaded and the mask leaves the key
    // window.
    void stopForLeaving();

    // --- the menu's table ---
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path) override;

    static constexpr double menuRowHeight = 35;
    static constexpr double menuWidth = 90;

private:
    void stopPlayback();
    void leaveFullScreenState();
    void removeMask();

    ScreenMetrics m_metrics;
    Style m_style;
    FMGVideoPlayView* m_player = nullptr;  // a child of the screen, which outlives the panel
    Label* m_channelLabel = nullptr;
    Button* m_playerBackButton = nullptr;
    Button* m_qualityButton = nullptr;
    QPointer<JYMaskView> m_mask;
    TableView* m_menu = nullptr;  // on the mask; null once the mask is gone
    QStringList m_variants;
    QStringList m_labels;
    qint64 m_firstPath = 0;
};
