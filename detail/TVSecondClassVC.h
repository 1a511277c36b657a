#pragma once

#include "DetailPage.h"
#include "HotListModel.h"
#include "TVPlayUrlModel.h"
#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class Button;
class ImageView;
class Label;
class PlayCountdown;
class RightColumn;
class ScrollView;
class TableView;
class View;
class WatchingStrip;

// The series or variety page (content type "01"), opened by content id: a left column with the
// category title and recommended programmes, and on the right the poster with a play button, the
// name line with the quality button, the episode grid, the type and the expandable description,
// and a strip of further programmes. Play counts down three seconds, plays the current episode
// and records it; the player moves on to the next episode by itself. Episodes and qualities are
// picked in the grid, under the poster, or in the full-screen bar's two lists.
class TVSecondClassVC : public DetailPage, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit TVSecondClassVC(QWidget* parent = nullptr);
    ~TVSecondClassVC() override;

    // The title at the top of the page's left column.
    void setBackTpye(const QString& backTpye);
    QString backTpye() const { return m_backTpye; }

    // The strip's scale for a screen width: 0.5, 0.6, 0.7, or 0.8 for any other width.
    static double stripScale(double screenWidth);
    // Episodes per grid row and rows of the full-screen episode list for a screen width.
    static int episodesPerRow(double screenWidth);
    static int visibleEpisodeRows(double screenWidth);
    // The title of grid button k: the episode number when it is 1 to 199, else k + 1.
    static QString episodeButtonTitle(const std::optional<QString>& episodenum, int k);

    void tvSecondClassDataNetworkRequestWithContentId(const QString& contentId);
    // The address for the network type among an episode's four.
    static QString selectPlayUrlWithNetworkByData(const TVPlayUrlModel& episode);
    // An episode's address for a quality label, falling back to the others (the player's list).
    static QString selectPlayByData(const TVPlayUrlModel& episode, const QString& label);

    void playButtonAction();
    void openPlayer(const QString& url);
    // A grid button was tapped.
    void palyAction(Button* sender);
    void EpisodeMoreAction();
    void refreshHeadView();
    void TVIfoMoreAction();
    void screenSelectAction();
    // The full-screen bar's two buttons: tag 2000 episodes, 2001 qualities.
    void episodePlayAction(Button* sender);
    void videoplayViewPlayNo(qint64 playNo) override;

    std::optional<QString> firstPlayUrl() const { return m_firstPlayUrl; }
    QList<TVPlayUrlModel> episodeDataArr() const { return m_episodeDataArr; }
    QStringList screenSelectDataArr() const { return m_screenSelectDataArr; }
    int firstPath() const { return m_firstPath; }
    int secondPath() const { return m_secondPath; }
    bool isPlaying() const { return m_isPlaying; }
    QList<HotListModel> recommendDataArr() const { return m_recommendDataArr; }
    QList<HotListModel> watchingDataArr() const { return m_watchingDataArr; }
    PlayCountdown* countdown() const { return m_countdown; }

    TableView* leftTableView() const { return m_leftTableView; }
    TableView* rightTableView() const { return m_rightTableView; }
    ImageView* playImageBg() const { return m_playImageBg; }
    Button* playButton() const { return m_playButton; }
    Label* movieNameLb() const { return m_movieNameLb; }
    Label* movieVideoTypeLb() const { return m_movieVideoTypeLb; }
    Label* movieIfoLb() const { return m_movieIfoLb; }
    Button* movieIfoMoreBtn() const { return m_movieIfoMoreBtn; }
    Button* moreEpisodeBtn() const { return m_moreEpisodeBtn; }
    ScrollView* episodeScrollView() const { return m_episodeScrollView; }
    View* headView() const { return m_headView; }
    WatchingStrip* watchingStrip() const { return m_strip; }
    Button* screenSelectBtn() const { return m_screenSelectBtn; }
    TableView* screenSelectTableView() const { return m_screenSelectTableView; }
    Label* episodePlayLb() const { return m_episodePlayLb; }
    Button* episodePlayNoBtn() const { return m_episodePlayNoBtn; }
    Button* episodePlayTypeBtn() const { return m_episodePlayTypeBtn; }
    TableView* episodePlayNoTableView() const;
    TableView* episodePlayTypeTableView() const;
    // The grid button of episode k (null when there is none).
    Button* episodeButton(int k) const;

    // TableViewDataSource / TableViewDelegate: the recommend list and the three selection lists.
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path) override;

protected:
    void viewDidLoad() override;
    FullScreenStyle fullScreenStyle() const override { return {500, true, true}; }
    void willLeave() override;

private:
    void initBaseViewUI();
    void initLeftUI();
    void initRightUI();
    void initPlayerUI();
    void applyReply(const QJsonValue& reply);
    void applyEpisodes(const QJsonValue& reply);
    // Empties the episodes, the grid, the current episode and its address and qualities.
    void forgetEpisodes();
    void addEpisodeBtnToScrollView(int count);
    void layoutHead(double gridHeight);
    // Sets the header's frame down to the description's bottom, and the right column to fit it.
    void placeHead();
    // The quality list of an episode with its current label; the titles follow when asked.
    void buildQualityList(const TVPlayUrlModel& episode, const std::optional<QString>& currentLabel,
                          bool retitle);
    void setQualityTitles(const QString& label);
    void pickQuality(int row);
    void pickOverlayEpisode(int row);
    // Marks grid button k as the current one (from the grid and the play button, or from the
    // full-screen list and the automatic advance).
    void markGridButton(int k, bool fromOverlay);
    void pick(const QList<HotListModel>& list, int index);
    // The name line and the full-screen title show the chosen episode's order text.
    void showEpisodeTitle(const TVPlayUrlModel& episode);
    bool hasEpisode(int index) const { return index >= 0 && index < m_episodeDataArr.size(); }
    // The rows of a quality list show this for a label.
    QString qualityRowTitle(const QString& label) const;

    QString m_backTpye;
    std::optional<QString> m_firstPlayUrl;
    QList<TVPlayUrlModel> m_episodeDataArr;
    QList<TVPlayUrlModel> m_episodePlayNoDataArr;
    QStringList m_screenSelectDataArr;
    int m_firstPath = 0;
    int m_secondPath = 0;
    bool m_isPlaying = false;
    int m_episodeCount = 0;
    QList<HotListModel> m_recommendDataArr;
    QList<HotListModel> m_watchingDataArr;
    PlayCountdown* m_countdown = nullptr;

    TableView* m_leftTableView = nullptr;
    TableView* m_rightTableView = nullptr;
    ImageView* m_playImageBg = nullptr;
    Button* m_playButton = nullptr;
    Label* m_movieNameLb = nullptr;
    Label* m_movieVideoTypeLb = nullptr;
    Label* m_movieIfoLb = nullptr;
    Button* m_movieIfoMoreBtn = nullptr;
    Button* m_moreEpisodeBtn = nullptr;
    ScrollView* m_episodeScrollView = nullptr;
    View* m_headView = nullptr;
    RightColumn* m_rightColumn = nullptr;
    WatchingStrip* m_strip = nullptr;
    Button* m_screenSelectBtn = nullptr;
    TableView* m_screenSelectTableView = nullptr;
    Label* m_episodePlayLb = nullptr;
    Button* m_episodePlayNoBtn = nullptr;
    Button* m_episodePlayTypeBtn = nullptr;
    // In the overlay mask, which lives in the key window.
    QPointer<TableView> m_episodePlayNoTableView;
    // In the overlay mask, which lives in the key window.
    QPointer<TableView> m_episodePlayTypeTableView;
    QPointer<Button> m_episodeSelectKeepBtn;
    QPointer<Button> m_episodeSelectKeepBtn2;
};
