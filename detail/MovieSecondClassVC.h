#pragma once

#include "DetailPage.h"
#include "HotListModel.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewDelegate.h"
#include "lists/TableViewDataSource.h"
#include "lists/TableViewDelegate.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class Button;
class CollectionView;
class ImageView;
class Label;
class PlayCountdown;
class RightColumn;
class TableView;
class View;
class WatchingStrip;

// The movie page (content type "02"), opened by content id: a left column with the category
// title and recommended movies, and on the right the poster with a play button, the name, the
// quality button, the director, type, actors and description lines, and a strip of further
// movies. The stream is chosen by network type as soon as the movie's record arrives and waits
// in the hidden player; play counts down three seconds, plays and records the play. Qualities are
// picked under the poster or in the full-screen bar; another movie picked on the page shows in
// place, and plays at once when one was playing.
class MovieSecondClassVC : public DetailPage,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public CollectionViewDataSource,
                           public CollectionViewDelegate
{
    Q_OBJECT
public:
    explicit MovieSecondClassVC(QWidget* parent = nullptr);
    ~MovieSecondClassVC() override;

    // The title at the top of the page's left column.
    void setBackTpye(const QString& backTpye);
    QString backTpye() const { return m_backTpye; }
    // The movie's stream addresses, best quality first; the first is loaded into the player
    // (paused and hidden) before the page's own reply arrives. Optional.
    void setUrlArr(const QStringList& urlArr);
    QStringList urlArr() const { return m_urlArr; }

    // The strip's scale for a screen width: 0.6, 0.7, 0.8, or 0.9 for any other width.
    static double stripScale(double screenWidth);

    void movieSecondClassDataNetworkRequestWithContentId(const QString& contentId);
    // The address for the network type among the movie object's four.
    static QString selectPlayUrlWithNetworkByData(const QJsonValue& movieData);
    void moviePlayButtonAction();
    void openPlayer(const QString& url);
    void movieScreenSelectAction();
    void movieEpisodePlayAction();
    void movieIfoMoreAction();

    std::optional<QString> firstPlayUrl() const { return m_firstPlayUrl; }
    QStringList screenSelectDataArr() const { return m_screenSelectDataArr; }
    int firstPath() const { return m_firstPath; }
    bool isPlaying() const { return m_isPlaying; }
    bool isNotPlayingAndClickLeft() const { return m_isNotPlayingAndClickLeft; }
    bool isNotOpenUrl() const { return m_isNotOpenUrl; }
    QJsonObject movieDataDic() const { return m_movieDataDic; }
    QList<HotListModel> recommendDataArr() const { return m_recommendDataArr; }
    QList<HotListModel> watchingDataArr() const { return m_watchingDataArr; }
    PlayCountdown* countdown() const { return m_countdown; }

    // The recommend list: a table on systems before 8, a carousel from 8 on.
    TableView* leftTableView() const { return m_leftTableView; }
    CollectionView* leftCollectionView() const { return m_leftCollectionView; }
    TableView* rightTableView() const { return m_rightTableView; }
    ImageView* playImageBg() const { return m_playImageBg; }
    Button* playButton() const { return m_playButton; }
    Label* movieNameLb() const { return m_movieNameLb; }
    Label* movieDirectorLb() const { return m_movieDirectorLb; }
    Label* movieVideoTypeLb() const { return m_movieVideoTypeLb; }
    Label* movieRolesLb() const { return m_movieRolesLb; }
    Label* movieIfoLb() const { return m_movieIfoLb; }
    Button* movieIfoMoreBtn() const { return m_movieIfoMoreBtn; }
    View* headView() const { return m_headView; }
    WatchingStrip* watchingStrip() const { return m_strip; }
    Button* screenSelectBtn() const { return m_screenSelectBtn; }
    TableView* screenSelectTableView() const { return m_screenSelectTableView; }
    Label* episodePlayLb() const { return m_episodePlayLb; }
    Button* episodePlayTypeBtn() const { return m_episodePlayTypeBtn; }
    TableView* episodePlayTypeTableView() const;

    // TableViewDataSource / TableViewDelegate: the two quality lists and the recommend table.
    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& path) override;
    // CollectionViewDataSource / CollectionViewDelegate: the recommend carousel.
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& path) override;

protected:
    void viewDidLoad() override;
    FullScreenStyle fullScreenStyle() const override { return {200, false, false}; }
    void willLeave() override;

private:
    void initBaseViewUI();
    void initLeftUI();
    void initRightUI();
    void initPlayerTopUI();
    void applyReply(const QJsonValue& reply);
    void applyMovieData(const QJsonObject& movieData);
    void loadChosenAddress();
    void buildQualityList();
    void pickQuality(int row);
    void pick(const QList<HotListModel>& list, int index);
    // Sets the header's frame down to the description's bottom, and the right column to fit it.
    void layoutHead();
    void setQualityTitles(const QString& label);

    QString m_backTpye;
    QStringList m_urlArr;
    std::optional<QString> m_firstPlayUrl;
    QStringList m_screenSelectDataArr;
    int m_firstPath = 0;
    bool m_isPlaying = false;
    bool m_isNotPlayingAndClickLeft = false;
    bool m_isNotOpenUrl = true;
    QJsonObject m_movieDataDic;
    QList<HotListModel> m_recommendDataArr;
    QList<HotListModel> m_watchingDataArr;
    PlayCountdown* m_countdown = nullptr;

    TableView* m_leftTableView = nullptr;
    CollectionView* m_leftCollectionView = nullptr;
    TableView* m_rightTableView = nullptr;
    RightColumn* m_rightColumn = nullptr;
    ImageView* m_playImageBg = nullptr;
    Button* m_playButton = nullptr;
    Label* m_movieNameLb = nullptr;
    Label* m_movieDirectorLb = nullptr;
    Label* m_movieVideoTypeLb = nullptr;
    Label* m_movieRolesLb = nullptr;
    Label* m_movieIfoLb = nullptr;
    Button* m_movieIfoMoreBtn = nullptr;
    View* m_headView = nullptr;
    WatchingStrip* m_strip = nullptr;
    Button* m_screenSelectBtn = nullptr;
    TableView* m_screenSelectTableView = nullptr;
    Label* m_episodePlayLb = nullptr;
    Button* m_episodePlayTypeBtn = nullptr;
    // In the overlay mask, which lives in the key window.
    QPointer<TableView> m_episodePlayTypeTableView;
};
