/*
 * The phone search screen has a top bar with back, search field and cancel, a page of five fixed
 * popular keywords, and a poster grid of results with a "no data" picture. A keyword tap or the
 * field's return key posts the text, encoded with TripleDES::encodeString, to "/searchVideo". The
 * reply fills m_searchResultArr, which the grid reads as its data source, and tapping a poster
 * opens it through HomeRouter. Only the reply to the newest request is applied. After each search
 * or cancel at most one of the keyword page, grid and picture is visible.
 */
#include "YROiPhoneSearchVC.h"

#include "AppConfig.h"
#include "HomeRecords.h"
#include "HomeRouter.h"
#include "NetWorkRequest.h"
#include "NetWorkTest.h"
#include "TripleDES.h"
#include "YROMinePlayRecordCollectionViewCell.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewFlowLayout.h"
#include "network/RemoteImageLoader.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/PatternBackground.h"
#include "views/TextField.h"
#include "views/View.h"
#include "views/ViewTag.h"

#include <QMouseEvent>
#include <QUrl>

namespace {
// The reuse identifier both registered for the grid's cell class and used to dequeue it; the two
// uses must match.
const QString searchRecordCell = QStringLiteral("searchRecordCell");
const QColor searchBlue(0, 158, 237);
}

// One keyword button is built per entry here, tagged keywordTagBase plus its index, so foundAction
// maps a tag back to this list.
YROiPhoneSearchVC::YROiPhoneSearchVC(QWidget* parent)
    : YRORootVC(parent)
    , m_peopleSearchArr{"美人鱼", "西游记", "欢乐颂", "我是歌手", "papi酱"}
{
    setObjectName("YROiPhoneSearchVC");
}

YROiPhoneSearchVC::~YROiPhoneSearchVC()
{
    // The grid and the field ask this screen while they go.
    if (m_searchRecordCollectionView) {
        m_searchRecordCollectionView->setDataSource(nullptr);
        m_searchRecordCollectionView->setDelegate(nullptr);
    }
    if (m_searchTF)
        m_searchTF->setDelegate(nullptr);
}

void YROiPhoneSearchVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    // initUpUI must run before the connect below because it creates m_searchTF.
    initUpUI();
    initSearchUI();
    initSearchRecordUI();
    setPatternBackground(this, Resources::image("bg_bofang"));
    // Each edit copies the field into m_searchText, which textFieldShouldReturn checks before
    // searching.
    connect(m_searchTF, &TextField::editingChanged, this, &YROiPhoneSearchVC::textFieldEditChanged);
}

void YROiPhoneSearchVC::viewWillAppear(bool animated)
{
    YRORootVC::viewWillAppear(animated);
    // What the user types at once, while the screen still slides in, goes into the field.
    // Coming back from a detail page leaves the keyboard as it was.
    if (m_appeared)
        return;
    m_appeared = true;
    m_searchTF->becomeFirstResponder();
}

void YROiPhoneSearchVC::initUpUI()
{
    const double W = newSCREENW;

    auto* back = new Button(this);
    back->setObjectName("backButton");
    back->setGeometry(0, 0, 44, 44);
    auto* arrow = new ImageView(QRectF(10, 13, 18, 18), back);
    arrow->setImage(Resources::image("btn_back"));
    back->setTapAction([this] { gobackAction(); });

    auto* rule = new ImageView(QRectF(0, 43, W, 1), this);
    rule->setImage(Resources::image("icon_xian"));

    // The box leaves 65 points on each side: the 44-point back button on the left and the 65-point
    // cancel button at W - 65 on the right.
    auto* box = new View(QRectF(65, 5, W - 130, 34), this);
    box->setObjectName("searchBox");
    box->setBorderWidth(1);
    box->setBorderColor(searchBlue);
    box->setCornerRadius(17);
    auto* divider = new View(QRectF(35, 4, 1, 26), box);
    divider->setBackgroundColor(searchBlue);

    // The field starts at x 45, just right of the divider at 35, and its width leaves 15 points at
    // the box's right end.
    m_searchTF = new TextField(QRectF(45, 0, (W - 130) - 60, 34), box);
    m_searchTF->setObjectName("searchTF");
    m_searchTF->setFont(Label::systemFont(13));
    m_searchTF->setTextColor(Qt::white);
    m_searchTF->setPlaceholderText("搜索视频");
    m_searchTF->setPlaceholderColor(QColor(94, 94, 121));
    m_searchTF->setClearButtonMode(TextField::ClearButtonMode::WhileEditing);
    m_searchTF->setReturnKeyType(TextField::ReturnKeyType::Search);
    m_searchTF->setEnablesReturnKeyAutomatically(true);
    m_searchTF->setDelegate(this);

    auto* cancel = new Button(this);
    cancel->setObjectName("cancelButton");
    cancel->setGeometry(QRectF(W - 65, 0, 65, 44).toRect());
    cancel->setTitle("取消");
    cancel->setTitleColor(Qt::white);
    cancel->setTitleFont(Label::systemFont(15));
    cancel->setTapAction([this] { cancelAction(); });
}

void YROiPhoneSearchVC::initSearchUI()
{
    const double W = newSCREENW;
    const double H = newSCREENH;
    m_searchView = new View(QRectF(0, 44, W, H - 44), this);
    m_searchView->setObjectName("searchView");

    auto* heading = new Label(QRectF(65, 0.2 * H, 85, 20), m_searchView);
    heading->setFont(Label::systemFont(16));
    heading->setTextColor(Qt::white);
    heading->setText("大家都在搜");
    const double ruleY = 0.2 * H + 25;
    auto* rule = new ImageView(QRectF(65, ruleY, 85, 1), m_searchView);
    rule->setImage(Resources::image("line1"));

    // Five buttons with four 20-point gaps span x 65 to W - 65: the last right edge is 65 + 4(b +
    // 20) + b = 145 + 5b = W - 65. With W = 667, b is about 91.4.
    const double b = (W - 210) / 5;
    for (int i = 0; i < m_peopleSearchArr.size(); ++i) {
        auto* button = new Button(m_searchView);
        button->setGeometry(QRectF(65 + i * (b + 20), ruleY + 20, b, 40).toRect());
        button->setTitle(m_peopleSearchArr[i]);
        button->setTitleColor(Qt::white);
        button->setTitleFont(Label::systemFont(13));
        button->setBackgroundColor(QColor(51, 49, 79));
        button->setCornerRadius(3);
        setTag(button, keywordTagBase + i);
        button->setTapAction([this, button] { foundAction(button); });
    }
}

void YROiPhoneSearchVC::initSearchRecordUI()
{
    const double W = newSCREENW;
    const double H = newSCREENH;
    m_searchRecordImg = new ImageView(QRectF(W / 2 - 75, H / 2 - 75, 150, 150), this);
    m_searchRecordImg->setObjectName("searchRecordImg");
    m_searchRecordImg->setImage(Resources::image("noData"));
    m_searchRecordImg->hide();

    // Two rows of posters fill H - 50, and side centres four columns with three 5-point gaps. With
    // W = 667 and H = 375, h = 162.5, w is about 115.4 and side is about 95.2.
    const double h = (H - 50) / 2;
    const double w = 0.71 * h;
    auto* layout = new CollectionViewFlowLayout;
    layout->setItemSize(QSizeF(w, h));
    const double side = (W - 4 * w - 15) / 2;
    layout->setSectionInset(QMarginsF(side, 5, side, 5));
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    m_searchRecordCollectionView = new CollectionView(layout, this);
    m_searchRecordCollectionView->setObjectName("searchRecordCollectionView");
    // The grid starts at y 45, below the 44-point top bar and its 1-point rule at y 43.
    m_searchRecordCollectionView->setFrame(QRectF(0, 45, W, H - 45));
    m_searchRecordCollectionView->setBackgroundColor(baseBackgroundColor());
    m_searchRecordCollectionView->setAlwaysBounceVertical(true);
    m_searchRecordCollectionView->registerCellClass<YROMinePlayRecordCollectionViewCell>(searchRecordCell);
    m_searchRecordCollectionView->setDataSource(this);
    m_searchRecordCollectionView->setDelegate(this);
    m_searchRecordCollectionView->hide();
}

void YROiPhoneSearchVC::gobackAction()
{
    dismissViewController(true);
}

void YROiPhoneSearchVC::cancelAction()
{
    // The results of the last search are kept. After cancel, showResultsOrKeywords shows them
    // again if there were any, and the keyword page otherwise.
    m_searchTF->setText(QString());
    m_searchTF->resignFirstResponder();
    showResultsOrKeywords();
}

void YROiPhoneSearchVC::showResultsOrKeywords()
{
    m_searchRecordImg->hide();
    const bool haveResults = !m_searchResultArr.isEmpty();
    m_searchView->setVisible(!haveResults);
    m_searchRecordCollectionView->setVisible(haveResults);
}

void YROiPhoneSearchVC::searchFailed()
{
    // Nothing is known of the keyword: no "no results" picture, and the typed text stays for
    // another try.
    showResultsOrKeywords();
    displayMessageWithText(noNetworkText);
}

bool YROiPhoneSearchVC::hasNoNetwork()
{
    // True only when NetWorkTest reports the type "not".
    return NetWorkTest::GetNetWorkType() == QLatin1String("not");
}

void YROiPhoneSearchVC::foundAction(Button* button)
{
    if (hasNoNetwork()) {
        displayMessageWithText(noNetworkText);
        return;
    }
    // The keyword comes from the button's tag; a tag outside the list's range does nothing.
    const int index = tag(button) - keywordTagBase;
    if (index < 0 || index >= m_peopleSearchArr.size())
        return;
    m_searchTF->setText(m_peopleSearchArr[index]);
    // m_searchText is set here as well, so a later return key searches this keyword even without
    // typing.
    m_searchText = m_searchTF->text();
    searchVideoNetworkRequestWithKeywords(m_peopleSearchArr[index]);
}

void YROiPhoneSearchVC::textFieldEditChanged()
{
    m_searchText = m_searchTF->text();
}

bool YROiPhoneSearchVC::textFieldShouldReturn(TextField* textField)
{
    // The keyboard goes away first, whatever follows. A search needs both m_searchText and the
    // field to be non-empty; otherwise emptyInputText is shown.
    textField->resignFirstResponder();
    if (hasNoNetwork())
        displayMessageWithText(noNetworkText);
    else if (!m_searchText.isEmpty() && !m_searchTF->text().isEmpty())
        searchVideoNetworkRequestWithKeywords(m_searchText);
    else
        displayMessageWithText(emptyInputText);
    return true;
}

bool YROiPhoneSearchVC::textFieldShouldClear(TextField* textField)
{
    textField->resignFirstResponder();
    return true;
}

void YROiPhoneSearchVC::searchVideoNetworkRequestWithKeywords(const QString& keywords)
{
    // Each request takes a new generation, and a reply whose generation is no longer current is
    // dropped. If search A takes 1 and search B takes 2, A's late reply sees 1 ≠ 2 and cannot
    // replace B's results.
    const quint64 generation = ++m_searchGeneration;
    const QString body = "keywords=" + TripleDES::encodeString(keywords);
    NetWorkRequest::shareNetWorkRequest()->postNetWordByApiUrl(
        AppConfig::apiBaseUrl() + "/searchVideo", body, this,
        [this, generation](const QJsonValue& reply, const std::optional<NetWorkError>& error) {
            if (generation != m_searchGeneration)
                return;
            // A failed reply keeps the previous results and shows the no-network message through
            // searchFailed.
            if (NetWorkRequest::isFailedReply(reply, error))
                searchFailed();
            else
                applySearchReply(reply);
        });
}

void YROiPhoneSearchVC::applySearchReply(const QJsonValue& reply)
{
    // The records come from the reply's "videoData"; an empty list shows the "no data" picture and
    // clears the previous results instead of reloading the grid.
    const QList<TuijianListModel> found = HomeRecords::read<TuijianListModel>(reply, "videoData");
    m_searchView->hide();
    if (!found.isEmpty()) {
        m_searchRecordImg->hide();
        m_searchRecordCollectionView->show();
        m_searchResultArr = found;
        m_searchRecordCollectionView->reloadData();
    } else {
        m_searchRecordCollectionView->hide();
        m_searchRecordImg->show();
        m_searchResultArr.clear();
    }
}

int YROiPhoneSearchVC::numberOfItemsInSection(CollectionView*, int)
{
    return int(m_searchResultArr.size());
}

CollectionViewCell* YROiPhoneSearchVC::cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    auto* cell = collectionView->dequeueReusableCell<YROMinePlayRecordCollectionViewCell>(searchRecordCell, path);
    // A null cell, or an index outside the results, comes back unfilled.
    if (!cell || path.item < 0 || path.item >= m_searchResultArr.size())
        return cell;
    const TuijianListModel& record = m_searchResultArr[path.item];
    // A record with no image address gets an empty URL, so the "default_movie" image shows in its
    // place.
    RemoteImageLoader::setImageWithUrl(cell->movieImg(), QUrl(record.TuijianImgUrl.value_or(QString())),
                                       Resources::image("default_movie"));
    cell->movieName()->setText(record.TuijianName.value_or(QString()));
    return cell;
}

void YROiPhoneSearchVC::didSelectItemAtIndexPath(CollectionView*, const IndexPath& path)
{
    if (path.item < 0 || path.item >= m_searchResultArr.size())
        return;
    // Every search result opens under the "大片" category, whatever list it came from.
    HomeRouter::openRecommendation(this, m_searchResultArr[path.item], "大片");
}

void YROiPhoneSearchVC::mousePressEvent(QMouseEvent* event)
{
    // The press is accepted so it does not travel to the parent widget.
    event->accept();
}

void YROiPhoneSearchVC::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release on the screen's own area, outside its child views, dismisses the keyboard.
    m_searchTF->resignFirstResponder();
}
