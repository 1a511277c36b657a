/*
 * Builds and runs the hot-clips tab: a scrollable column of category buttons and a paged view of
 * six category pages, kept in step both ways. A tapped button scrolls the pages, and scrolling the
 * pages selects a button. Each category has its own request; sendHotRequest stamps it with a
 * per-category generation, and hotReplyArrived drops any reply whose stamp is no longer current
 * before rebuilding that category's page. m_hotRefreshTitle ("hot1" to "hot6") records the
 * category on show and is what a page's refresh button asks for again.
 */
#include "HotClipsTab.h"

#include "AppConfig.h"
#include "HomeButtons.h"
#include "HomeListFeed.h"
#include "NetWorkRequest.h"
#include "NetWorkPaser.h"
#include "RecordLimit.h"
#include "RequestEnvelope.h"
#include "YRORootVC.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "network/RemoteImageLoader.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/View.h"
#include "views/ViewTag.h"
#include "window/Screen.h"

#include <QUrl>

namespace {


// The six hot-clip categories: title, pictures, and the column asked for (none: the hot list).
struct HotCategory
{
    const char* title;
    const char* image;
    const char* selectedImage;
    const char* columnId;
};
// Index i here is category i+1 elsewhere. Only index 0 has no column id, which sends it to the
// hot-point servlet instead of the column one.
const HotCategory hotCategories[6] = {
    {"HOT", "hot_btn_hot_white", "hot_btn_hot_blue", nullptr},
    {"资讯", "hot_btn_toutiao_white", "hot_btn_toutiao_blue", "1028"},
    {"娱乐", "hot_btn_yule_white", "hot_btn_yule_blue", "1032"},
    {"搞笑", "hot_btn_gaoxiao_white", "hot_btn_gaoxiao_blue", "1042"},
    {"原创", "hot_btn_meiti_white", "hot_btn_meiti_blue", "1033"},
    {"综艺", "hot_btn_zongyi_white", "hot_btn_zongyi_blue", "1027"},
};

} // namespace

HotClipsTab::HotClipsTab(View* page, double columnWidth, std::function<QString()> userId)
    : m_userId(std::move(userId))
{
    m_hotRefreshTitle = QStringLiteral("hot1");
    // The requests go out before any page exists; a reply handled before the pages are built finds
    // no page in hotPage and is dropped.
    netWorkAction();
    const double W = page->boundsSize().width();
    const double P = page->boundsSize().height();
    const double b = columnWidth;

    auto* column = ImageView::named(QRectF(0, 0, b, P), QStringLiteral("bg_nav"), page);
    column->setUserInteractionEnabled(true);
    m_hotBtnScrollV = new ScrollView(column);
    m_hotBtnScrollV->setObjectName(QStringLiteral("hotBtnScrollV"));
    m_hotBtnScrollV->setFrame(QRectF(0, 0, b, P));
    m_hotBtnScrollV->setContentSize(QSizeF(0, 6 * HomeButtons::rowHeight));
    m_hotBtnScrollV->setShowsVerticalScrollIndicator(false);
    QList<HomeButtons::Row> rows;
    for (const HotCategory& category : hotCategories)
        rows.append({QString::fromUtf8(category.title), QString::fromLatin1(category.image),
                     QString::fromLatin1(category.selectedImage)});
    // Buttons take tags hotButtonTagBase to hotButtonTagBase+5 in category order; hotLeftAction
    // and changeHotLeftView find them by those tags.
    HomeButtons::addColumn(m_hotBtnScrollV->contentView(), b, hotButtonTagBase, rows, QMarginsF(-25, 35, 25, 0),
                           QMarginsF(52, 10, 52, 27), [this](Button* button) { hotLeftAction(button); });
    m_hotBtnBgV = ImageView::named(QRectF(5, 0, b - 10, 62), QStringLiteral("icon_nav_bg_pressed"), m_hotBtnScrollV->contentView());
    m_hotBtnBgV->setOpacity(0.35);
    m_hotBtnScrollV->setBackgroundColor(YRORootVC::baseBackgroundColor());

    m_hotScrollView = new ScrollView(page);
    m_hotScrollView->setObjectName(QStringLiteral("hotScrollView"));
    m_hotScrollView->setFrame(QRectF(b, 0, W - b, P));
    // Six pages, each one view high; paging makes every scroll stop on a page boundary.
    m_hotScrollView->setContentSize(QSizeF(W - b, 6 * P));
    m_hotScrollView->setBounces(false);
    m_hotScrollView->setPagingEnabled(true);
    m_hotScrollView->setShowsVerticalScrollIndicator(false);
    setTag(m_hotScrollView, pagesTag);
    connect(m_hotScrollView, &ScrollView::didScroll, this,
            [this] { changeHotLeftView(float(m_hotScrollView->contentOffset().y())); });
    for (int i = 0; i < 6; ++i) {
        auto* hotPage = new View(QRectF(0, i * P, W - b, P), m_hotScrollView->contentView());
        // Tags 2 to 7 given here become 2347 to 2352 in creatHotScrollSubViewsInViews.
        setTag(hotPage, i + 2);
        creatHotScrollSubViewsInViews(hotPage);
        hotPage->setBackgroundColor(YRORootVC::baseBackgroundColor());
        m_hotPages.append(hotPage);
    }

    m_networkTestBtn = new Button(page);
    m_networkTestBtn->setObjectName(QStringLiteral("networkTestBtn"));
    // Centred over the pages: x is the midpoint of b and W, less half of the 60-point button.
    m_networkTestBtn->setGeometry(QRectF((b + W) / 2 - 30, P / 2 - 30, 60, 60).toRect());
    m_networkTestBtn->setImage(Resources::image(QStringLiteral("hotRefreshData")));
    m_networkTestBtn->setTapAction([this] { netWorkAction(); });
}

HotClipsTab::~HotClipsTab() = default;

void HotClipsTab::creatHotScrollSubViewsInViews(View* page)
{
    // Must run once per page: a second call would add 2345 again and move the page out of the
    // range hotViewAction maps back to a category.
    setTag(page, tag(page) + 2345);
}

Button* HotClipsTab::hotButton() const
{
    return m_hotButton;
}

View* HotClipsTab::hotPage(int category) const
{
    // Category is 1-based, so category 1 is m_hotPages[0]. Any value outside 1 to the page count
    // gives null, and so does any value while the pages are not yet built.
    return category >= 1 && category <= m_hotPages.size() ? m_hotPages[category - 1] : nullptr;
}

const QList<HotListModel>& HotClipsTab::hotDataArr(int category) const
{
    static const QList<HotListModel> none;
    // Out of range gives a shared empty list, so callers can still take its size and get 0.
    return category >= 1 && category <= 6 ? m_hotDataArr[size_t(category - 1)] : none;
}

void HotClipsTab::hotImgAddToView(View* container, const QList<HotListModel>& list)
{
    if (!container)
        return;
    const double pw = container->boundsSize().width();
    const double ph = container->boundsSize().height();
    // Each column has a 2.5-point gap on its left, and rows are 2.5 apart. Worked: pw 610 gives w
    // 200, so columns start at 2.5, 205 and 407.5, and the last ends at 607.5.
    const double w = (pw - 10) / 3;
    const double h = (ph - 7.5) / 3;
    // Places without a clip stay empty.
    const int shown = int(std::min<qsizetype>(9, list.size()));
    for (int k = 0; k < shown; ++k) {
        const int row = k / 3;
        const int column = k % 3;
        const HotListModel& clip = list[k];
        auto* thumbnail = new Button(container);
        thumbnail->setGeometry(QRectF(w * column + 2.5 * (column + 1), (h + 2.5) * row, w, h).toRect());
        thumbnail->setBackgroundColor(QColor(225, 226, 227));
        // Thumbnail tags start at thumbnailTagBase (4006), past the six button tags 4000 to 4005,
        // so hotViewAction subtracts the base to get the clip's index in the list.
        setTag(thumbnail, thumbnailTagBase + k);
        thumbnail->setTapAction([this, thumbnail] { hotViewAction(thumbnail); });
        auto* picture = new ImageView(QRectF(0, 0, w, h), thumbnail);
        // An absent image address becomes an empty URL; default_hot is passed as the placeholder
        // picture.
        RemoteImageLoader::setImageWithUrl(picture, QUrl(clip.hotImgUrl.value_or(QString())),
                                           Resources::image(QStringLiteral("default_hot")));
        auto* band = new View(QRectF(0, h - 20, w, 20), thumbnail);
        band->setBackgroundColor(Qt::black);
        band->setOpacity(0.6);
        auto* caption = new Label(QRectF(5, h - 20, w, 20), thumbnail);
        caption->setFont(Label::systemFont(14));
        caption->setTextColor(Qt::white);
        caption->setText(clip.hotContentName.value_or(QString()));
        thumbnail->show();
    }
    // Added to every rebuilt page. It refreshes the category named by m_hotRefreshTitle, not
    // necessarily the page it sits on.
    auto* refresh = new Button(container);
    refresh->setObjectName(QStringLiteral("hotRefresh"));
    refresh->setGeometry(QRectF(pw - 80, 20, 55, 55).toRect());
    refresh->setImage(Resources::image(QStringLiteral("hotRefresh")));
    refresh->setTapAction([this] { hotDataRefresh(); });
    refresh->show();
}

void HotClipsTab::hotLeftAction(Button* button)
{
    if (!button)
        return;
    HomeButtons::select(button, m_hotButton, m_hotBtnScrollV, hotButtonTagBase, false);
    const int index = tag(button) - hotButtonTagBase;
    const double width = m_hotScrollView->width();
    const double height = m_hotScrollView->height();
    // Page index lies index scroll-view heights down, so tag 4002 scrolls to 2 × height.
    m_hotScrollView->scrollRectToVisible(QRectF(0, height * index, width, height), false);
    // A tag outside the six leaves the title as it was, so refresh keeps asking for the previous
    // category.
    if (index >= 0 && index < 6)
        m_hotRefreshTitle = QStringLiteral("hot%1").arg(index + 1);
}

void HotClipsTab::changeHotLeftView(float y)
{
    // The screen's root view is as high as the screen.
    const float q = float(double(y) * (50 / Screen::bounds().height()));
    // Worked: on a 768-high screen, y 1536 gives q 100, h 100 and index 100/40 = 2, selecting the
    // third button and title "hot3". An h below -39 or above 239 leaves the selection unchanged.
    const int h = int(q);
    if (h < -39 || h > 239)
        return;
    // Small negative h from -39 up maps to the first category; the cap of 239 maps to the sixth
    // (239/40 = 5).
    const int index = h < 40 ? 0 : h / 40;
    for (int i = 0; i < 6; ++i)
        if (auto* button = qobject_cast<Button*>(viewWithTag(m_hotBtnScrollV, hotButtonTagBase + i)))
            button->setSelected(i == index);
    m_hotRefreshTitle = QStringLiteral("hot%1").arg(index + 1);
}

void HotClipsTab::hotViewAction(Button* thumbnail)
{
    // The clip of the page the thumbnail was laid out on.
    const int category = tag(thumbnail ? thumbnail->parentWidget() : nullptr) - hotPageTagBase + 1;
    const QList<HotListModel>& list = hotDataArr(category);
    // Works only for thumbnails laid out by hotImgAddToView inside a category page. A null
    // thumbnail or another parent gives a category outside 1 to 6, an empty list, and no signal.
    const int index = tag(thumbnail) - thumbnailTagBase;
    if (index < 0 || index >= list.size())
        return;
    emit clipChosen(list[index].hotContentId);
}

void HotClipsTab::hotDataRefresh()
{
    if (!m_hotRefreshTitle.startsWith(QLatin1String("hot")))
        return;
    // Parsing the number and rebuilding the title rejects forms such as "hot03"; anything other
    // than "hot1" to "hot6" sends nothing.
    const int category = m_hotRefreshTitle.mid(3).toInt();
    if (category >= 1 && category <= 6 && m_hotRefreshTitle == QStringLiteral("hot%1").arg(category))
        sendHotRequest(category - 1);
}

void HotClipsTab::netWorkAction()
{
    for (int i = 0; i < 6; ++i)
        sendHotRequest(i);
}

void HotClipsTab::hotPointDataNetworkRequest()
{
    sendHotRequest(0);
}

void HotClipsTab::hotDataNetworkRequestWithColumnid(const QString& columnId)
{
    // Starts at 1 because index 0 has no column id. An unknown column id sends nothing; a matching
    // one refreshes only its category.
    for (int i = 1; i < 6; ++i)
        if (columnId == QLatin1String(hotCategories[i].columnId))
            sendHotRequest(i);
}

void HotClipsTab::sendHotRequest(int category)
{
    // Pre-increment makes the first generation 1; each newer request for the same category makes
    // earlier replies stale.
    const quint64 generation = ++m_hotGeneration[size_t(category)];
    const QString base = AppConfig::apiBaseUrl();
    const QString user = m_userId();
    QString url;
    QString paramText;
    if (!hotCategories[category].columnId) {
        url = base + QStringLiteral("/hotPointServlet");
        // Category 0 sends only the user; the others add their column id.
        paramText = RequestEnvelope::paramText({{QStringLiteral("mobile"), user}});
    } else {
        url = base + QStringLiteral("/hotVideoContentServlet");
        paramText = RequestEnvelope::paramText({{QStringLiteral("columnid"), QString::fromLatin1(hotCategories[category].columnId)},
                                                {QStringLiteral("mobile"), user}});
    }
    // The list under "datas" is cut to RecordLimit::perList records, and hotReplyArrived reads it
    // with the same key.
    RequestEnvelope::post(
        url, paramText, this,
        [this, category, generation](const QJsonValue& reply, const auto& error) {
            hotReplyArrived(category, generation, reply, NetWorkRequest::isFailedReply(reply, error));
        },
        {}, NetWorkRequest::ListCut{QStringLiteral("datas"), RecordLimit::perList});
}

void HotClipsTab::hotReplyArrived(int category, quint64 generation, const QJsonValue& reply, bool failed)
{
    if (generation != m_hotGeneration[size_t(category)])
        return; // the category was asked for again meanwhile
    View* container = hotPage(category + 1);
    if (!container)
        return;
    if (failed) {
        // A failure says nothing of the category's clips: the page keeps them and its refresh
        // button, and the user hears why nothing changed.
        emit message(HomeListFeed::networkMessage());
        return;
    }
    const QString key = QStringLiteral("datas");
    const QList<HotListModel> clips = NetWorkPaser::paseHotSecondListByDic(RecordLimit::withListCut(reply, key), key);
    // Stored clips are replaced only by a non-empty list, so an empty reply keeps the old clips in
    // m_hotDataArr while the page below is cleared.
    if (!clips.isEmpty())
        m_hotDataArr[size_t(category)] = clips;
    // Every direct child goes, thumbnails and refresh button alike, so the page is rebuilt rather
    // than added to. After an empty reply the page stays blank, with no refresh button.
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    if (clips.isEmpty())
        return;
    hotImgAddToView(container, clips);
    // The first category to deliver clips hides the retry button; nothing here shows it again.
    m_networkTestBtn->hide();
    m_networkTestBtn->setEnabled(true);
}
