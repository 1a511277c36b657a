#pragma once

#include "HotListModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class Button;
class ImageView;
class QJsonValue;
class ScrollView;
class View;

// The tablet home screen's hot-clips tab (热门): a column of six categories (HOT, 资讯, 娱乐, 搞笑,
// 原创, 综艺) on the left, and to its right one vertically paged page per category with up to nine
// clips as a grid of three by three and a refresh button. Choosing a category scrolls to its page,
// scrolling to a page selects its category. Each category is asked for on its own; until one
// delivers clips, a retry button over the pages asks for all six again. A reply without clips
// empties its page; a request that failed (no reply, or no JSON) leaves the page as it is and is
// told (message). A tapped thumbnail reports its clip (clipChosen); the screen opens it. The
// views belong to the page, the tab to its screen.
class HotClipsTab : public QObject
{
    Q_OBJECT
public:
    // Builds the tab on page, which it fills, with a category column columnWidth wide, and asks
    // for all six categories. userId gives the user sent with the requests (empty for none).
    HotClipsTab(View* page, double columnWidth, std::function<QString()> userId);
    ~HotClipsTab() override;

    void creatHotScrollSubViewsInViews(View* page);
    // Lays the first nine clips of list out in container as a grid of three by three, with a
    // refresh button.
    void hotImgAddToView(View* container, const QList<HotListModel>& list);
    void hotLeftAction(Button* button);
    // Selects the category of the page at vertical offset y of the paged view (which reports its
    // scrolling here itself).
    void changeHotLeftView(float y);
    void hotViewAction(Button* thumbnail);
    void hotDataRefresh();
    void netWorkAction();
    void hotPointDataNetworkRequest();
    void hotDataNetworkRequestWithColumnid(const QString& columnId);

    ScrollView* hotBtnScrollV() const { return m_hotBtnScrollV; }
    ImageView* hotBtnBgV() const { return m_hotBtnBgV; }
    ScrollView* hotScrollView() const { return m_hotScrollView; }
    Button* networkTestBtn() const { return m_networkTestBtn; }
    // The category button tapped last; none until the first tap.
    Button* hotButton() const;
    QString hotRefreshTitle() const { return m_hotRefreshTitle; }
    // The clips of category 1 to 6.
    const QList<HotListModel>& hotDataArr(int category) const;
    // The page of category 1 to 6 (tags 2347 to 2352).
    View* hotPage(int category) const;

    // The tag of the paged view of the six category pages.
    static constexpr int pagesTag = 607;
    static constexpr int hotPageTagBase = 2347;
    static constexpr int hotButtonTagBase = 4000;
    static constexpr int thumbnailTagBase = 4006;

signals:
    // A thumbnail was tapped: the content id of its clip.
    void clipChosen(const std::optional<QString>& contentId);
    // A short message for the user: a category's request failed.
    void message(const QString& text);

private:
    void sendHotRequest(int category);
    // A category's reply; failed when the request got no JSON reply (NetWorkRequest::isFailedReply).
    void hotReplyArrived(int category, quint64 generation, const QJsonValue& reply, bool failed);

    std::function<QString()> m_userId;
    ScrollView* m_hotBtnScrollV = nullptr;
    ImageView* m_hotBtnBgV = nullptr;
    ScrollView* m_hotScrollView = nullptr;
    Button* m_networkTestBtn = nullptr;
    QPointer<Button> m_hotButton;
    QList<View*> m_hotPages;
    QString m_hotRefreshTitle;
    std::array<QList<HotListModel>, 6> m_hotDataArr;
    std::array<quint64, 6> m_hotGeneration{};
};
