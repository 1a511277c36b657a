#pragma once

#include "DetailPage.h"
#include "HotListModel.h"
#include "lists/CollectionViewDataSource.h"
#include "lists/CollectionViewDelegate.h"

#include <QList>
#include <QPointer>

#include <optional>

class Button;
class CollectionView;
class ImageView;
class Label;
class RightColumn;
class TableView;
class View;
class WatchingStrip;
class WebView;

// The hot-clip page (content type "03"), opened by content id: a left column of recommended
// clips, and on the right the clip's screenshot with a play button, its type name, its title
// (expandable) and a strip of further clips. Play starts at once and records the play; a clip
// whose format or address marks it as a web page opens in a web view in place of the player.
// Picking another clip shows it in place, and a clip already playing gives way to it.
class HotSecondClassVC : public DetailPage, public CollectionViewDataSource, public CollectionViewDelegate
{
    Q_OBJECT
public:
    explicit HotSecondClassVC(QWidget* parent = nullptr);
    ~HotSecondClassVC() override;

    // The strip's scale for a screen width: 0.55, 0.65, 0.75, or 0.85 for any other width.
    static double stripScale(double screenWidth);
    // Whether a clip is a web page: its format is ".html" or its address ends in "html".
    static bool isWebClip(const std::optional<QString>& format, const QString& address);

    void hotSecondClassDataNetworkRequestWithContentId(const QString& contentId);
    // The poster's play button.
    void hotPlayButtonAction();
    // Starts the clip at address in the player or a web view, and records the play.
    void openPlayer(const QString& address);
    void hotIfoMoreAction();

    std::optional<QString> hotContentId() const { return m_hotContentId; }
    std::optional<QString> playUrl() const { return m_playUrl; }
    std::optional<QString> playType() const { return m_playType; }
    QList<HotListModel> recommendDataArr() const { return m_recommendDataArr; }
    QList<HotListModel> watchingDataArr() const { return m_watchingDataArr; }

    CollectionView* leftCollectionView() const { return m_leftCollectionView; }
    TableView* rightTableView() const { return m_rightTableView; }
    ImageView* playImageBg() const { return m_playImageBg; }
    Label* movieNameLb() const { return m_movieNameLb; }
    Label* movieIfoLb() const { return m_movieIfoLb; }
    Button* movieIfoMoreBtn() const { return m_movieIfoMoreBtn; }
    View* headView() const { return m_headView; }
    Label* episodePlayLb() const { return m_episodePlayLb; }
    WatchingStrip* watchingStrip() const { return m_strip; }
    // The web view of a web clip while one is shown, else null.
    WebView* playWeb() const;

    // CollectionViewDataSource / CollectionViewDelegate: the recommend list.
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
    void applyReply(const QJsonValue& reply);
    // A picked clip: its detail request.
    void pick(const QList<HotListModel>& list, int index);
    // Whether the player or a web view shows a clip now.
    bool isShowingClip() const;
    // Takes the player and any web view away, so that the poster and its play button show.
    void closeClip();
    void showInPlayer(const QString& address);
    void showWebClip(const QString& address);
    void removeWebClip();

    std::optional<QString> m_hotContentId;
    std::optional<QString> m_playUrl;
    std::optional<QString> m_playType;
    QList<HotListModel> m_recommendDataArr;
    QList<HotListModel> m_watchingDataArr;

    CollectionView* m_leftCollectionView = nullptr;
    TableView* m_rightTableView = nullptr;
    RightColumn* m_rightColumn = nullptr;
    ImageView* m_playImageBg = nullptr;
    Label* m_movieNameLb = nullptr;
    Label* m_movieIfoLb = nullptr;
    Button* m_movieIfoMoreBtn = nullptr;
    View* m_headView = nullptr;
    Label* m_episodePlayLb = nullptr;
    WatchingStrip* m_strip = nullptr;
    QPointer<WebView> m_playWeb;
    bool m_playerShown = false;
};
