/*
 * Runs the personal centre: a 120-wide menu table on the left, where row i shows the i-th entry of
 * panels() and hides the rest, beside a top bar with a back button and an avatar-and-name button.
 * The menu titles and icons are parallel lists whose order must match panels(): play records,
 * invitation code, app sharing, about, feedback, settings and logout. Building the screen fetches
 * the profile and the play records, and the avatar button opens the profile editor, whose closing
 * fetches the profile again. Feedback text is capped at suggestLimit characters, the settings
 * toggles only log, and logging out clears the stored login and hands the window to the login
 * screen.
 */
#include "YROiPhoneMineVC.h"

#include "AccountKeys.h"
#include "AccountRecord.h"
#include "AccountRequest.h"
#include "AppConfig.h"
#include "CacheFolder.h"
#include "FormScreenParts.h"
#include "HomeListFeed.h"
#include "HomeRecords.h"
#include "HotSecondClassVC.h"
#include "Json.h"
#include "MinePanelMetrics.h"
#include "MinePanelParts.h"
#include "MovieSecondClassVC.h"
#include "RootScreens.h"
#include "TVSecondClassVC.h"
#include "UserInfoRecord.h"
#include "WebViewVC.h"
#include "YROMineLeftCell.h"
#include "YROMinePlayRecordCollectionViewCell.h"
#include "YROiPhoneEditUserIfoVC.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewFlowLayout.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "network/RemoteImageLoader.h"
#include "storage/UserDefaults.h"
#include "time/Timer.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TapGestureRecognizer.h"
#include "views/TextView.h"
#include "views/ViewTag.h"
#include "window/Window.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QUrl>

namespace {
const QColor mineGrey = MinePanelParts::grey();
const QColor mineLegalGrey(140, 139, 139);
const QColor mineBlue(0, 158, 237);
const QColor mineCardColor(59, 56, 80);
const QString menuCellIdentifier = QStringLiteral("lnksdjslkjiijj");
const QString playRecordCellIdentifier = QStringLiteral("PlayRecordCell");
const QString legalName = QStringLiteral("Kestal Ferova Media Co., Ltd.");

// left is suggestLimit minus the typed length, so the text shows the full limit while the box is
// empty.
QString counterText(qsizetype left)
{
    return QStringLiteral("可输入%1字").arg(left);
}

template <class Cell>
bool liesInCell(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<Cell*>(w))
            return true;
    return false;
}
}

YROiPhoneMineVC::YROiPhoneMineVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneMineVC");
    // Messages from the sharing panels are shown as this screen's toasts.
    connect(&m_sharing, &SharePanels::message, this, [this](const QString& text) { displayMessageWithText(text); });
}

YROiPhoneMineVC::~YROiPhoneMineVC() = default;

void YROiPhoneMineVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    // The data comes first because the menu table built in initBaseViewUI reads the title list as
    // soon as it reloads.
    initDataSource();
    initBaseViewUI();
}

void YROiPhoneMineVC::initDataSource()
{
    // Titles and icons are matched by index, and a row's number is also its index into panels(),
    // so all three lists must change together.
    m_leftTitleDataArr = {QStringLiteral("播放记录"), QStringLiteral("我的邀请码"), QStringLiteral("我要分享"),
                          QStringLiteral("关于Yarro"), QStringLiteral("用户反馈"), QStringLiteral("设置"),
                          QStringLiteral("退出登录")};
    m_leftIconDataArr = {QStringLiteral("userIfo_jilu_white"),   QStringLiteral("userIfo_yaoqingma_white"),
                         QStringLiteral("userIfo_fenxiang_white"), QStringLiteral("userIfo_guanyu_white"),
                         QStringLiteral("userIfo_fankui_white"),  QStringLiteral("userIfo_shezhi_white"),
                         QStringLiteral("userIfo_tuichu_white")};
    m_playRecordDataArr.clear();
}

void YROiPhoneMineVC::initBaseViewUI()
{
    initTopViewUI();
    initLeftViewUI();
    initPlayRecordUI();
    initAboutYarroUI();
    initUserSuggestUI();
    initSetupUI();
    initSharePanels();
    initQuitLoginUI();
    auto* tap = new TapGestureRecognizer(this, [this] { tapView(); });
    // Menu rows and record cells keep their taps.
    tap->setShouldReceiveTouch([](QWidget* touched) {
        return !liesInCell<TableViewCell>(touched) && !liesInCell<CollectionViewCell>(touched);
    });
    // The profile is fetched only after the top bar exists, because the reply writes into its name
    // label and avatar.
    getNewUserInfoNetworkRequest();
}

QList<QWidget*> YROiPhoneMineVC::panels() const
{
    // Only the play-record view is not made by makePanel, so it alone starts visible, which
    // matches row 0 being selected.
    return {m_playRecordView, shareView(), shareAppView(), m_aboutYarroView, m_userSuggestView, m_setupView,
            m_exitLoginView};
}

// --- shell ---

void YROiPhoneMineVC::initTopViewUI()
{
    const double W = newSCREENW;
    auto* back = new Button(this);
    back->setObjectName("backButton");
    back->setGeometry(0, 0, 80, 44);
    back->setTapAction([this] { gobackAction(); });
    MinePanelParts::image(back, QRectF(10, 13, 18, 18), QStringLiteral("btn_back"));
    // Over the back button, on the screen: a child of the 80-point button would be cut at its edge.
    // Taps on the title's part over the button still reach the button.
    auto* title = MinePanelParts::label(this, QRectF(50, 12, 100, 20), QStringLiteral("个人中心"), 17, Qt::white);
    title->setObjectName("titleLabel");

    // Starts 40 wide at the right edge; each profile reply resizes it to fit the name.
    m_userHeadBtn = new Button(this);
    m_userHeadBtn->setObjectName("userHeadBtn");
    m_userHeadBtn->setGeometry(QRectF(W - 50, 0, 40, 44).toRect());
    m_userHeadBtn->setTapAction([this] { editUserIfoAction(); });
    m_userHeadImg = MinePanelParts::image(m_userHeadBtn, QRectF(0, 7, 30, 30), QStringLiteral("icon_touxiang"));
    m_userHeadImg->setObjectName("userHeadImg");
    m_userHeadImg->setCornerRadius(15);
    m_userHeadImg->setClipsToBounds(true);
    m_userHeadImg->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_userNameLb = MinePanelParts::label(m_userHeadBtn, QRectF(35, 12, 80, 20), QString(), 15, Qt::white);
    m_userNameLb->setObjectName("userNameLb");

    MinePanelParts::image(this, QRectF(0, 43, W, 1), QStringLiteral("line2"));
}

void YROiPhoneMineVC::initLeftViewUI()
{
    const double H = newSCREENH;
    auto* container = new View(QRectF(0, 44, 120, H - 44), this);
    m_leftTableView = new TableView(container);
    m_leftTableView->setObjectName("leftTableView");
    m_leftTableView->setFrame(QRectF(0, 10, 120, H - 54));
    m_leftTableView->setBackgroundColor(QColor());
    m_leftTableView->setRowHeight(44);
    m_leftTableView->setShowsVerticalScrollIndicator(false);
    m_leftTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_leftTableView->setDataSource(this);
    m_leftTableView->setDelegate(this);
    m_leftTableView->reloadData();
    auto* divider = new View(QRectF(119, 44, 1, H - 44), this);
    divider->setBackgroundColor(QColor(48, 46, 64));
    // Row 0, the play records, starts highlighted.
    m_leftTableView->selectRowAtIndexPath(IndexPath::forRow(0, 0), true, TableView::ScrollPosition::Bottom);
}

int YROiPhoneMineVC::numberOfSectionsInTableView(TableView*)
{
    return 1;
}

int YROiPhoneMineVC::numberOfRowsInSection(TableView*, int)
{
    return int(m_leftTitleDataArr.size());
}

TableViewCell* YROiPhoneMineVC::cellForRowAtIndexPath(TableView* tableView, const IndexPath& path)
{
    auto* cell = tableView->dequeueReusableCell<YROMineLeftCell>(menuCellIdentifier);
    // Only a new cell gets the highlight image; a reused cell keeps the one it has. value() gives
    // an empty name if the icon list is shorter than the titles.
    if (!cell) {
        cell = new YROMineLeftCell(TableViewCell::Style::Default, menuCellIdentifier);
        auto* selected = new ImageView;
        selected->setImage(Resources::image("userIfo_SelectedBg"));
        cell->setSelectedBackgroundView(selected);
    }
    const int row = path.row();
    if (row >= 0 && row < m_leftTitleDataArr.size()) {
        cell->iconImg()->setImage(Resources::image(m_leftIconDataArr.value(row)));
        cell->textLb()->setText(m_leftTitleDataArr.at(row));
    }
    return cell;
}

void YROiPhoneMineVC::didSelectRowAtIndexPath(TableView*, const IndexPath& path)
{
    const QList<QWidget*> all = panels();
    // Every panel is hidden first, so at most one shows; a row past the end of the list leaves all
    // of them hidden.
    for (QWidget* panel : all)
        panel->hide();
    if (path.row() >= 0 && path.row() < all.size())
        all.at(path.row())->show();
}

void YROiPhoneMineVC::gobackAction()
{
    dismissViewController(true);
}

void YROiPhoneMineVC::tapView()
{
    // Scrolls the settings panel back to its top and puts the feedback keyboard away. Both calls
    // are made even if the panel was not moved or the box was not being edited.
    FormScreenParts::animateOffset(m_setupView, QPointF(0, 0));
    if (m_userSuggestTV)
        m_userSuggestTV->resignFirstResponder();
}

void YROiPhoneMineVC::editUserIfoAction()
{
    auto* editor = new YROiPhoneEditUserIfoVC;
    // The guard makes a reply that comes after this screen is gone do nothing. The editor's
    // nickname and address are ignored, and the profile is fetched again instead.
    const QPointer<YROiPhoneMineVC> self(this);
    editor->setReloadHeadImgBlock([self](const QString&, const std::optional<QString>&) {
        if (self)
            self->getNewUserInfoNetworkRequest();
    });
    presentViewController(editor, false);
}

void YROiPhoneMineVC::getNewUserInfoNetworkRequest()
{
    // Sends the stored id, number and invitation code. A reply with no userInfo object, or an
    // empty one, leaves the header and the stored record as they were.
    AccountRequest::post(QStringLiteral("/gainUserInfo"),
                         {{"userId", AccountRequest::storedText(AccountKeys::userId)},
                          {"mobile", AccountRequest::storedText(AccountKeys::phoneNo)},
                          {"invitationCode", AccountRequest::storedText(AccountKeys::keepCode)}},
                         this, [this](const QJsonValue& reply, const auto&) {
                             const auto userInfo = Json::object(reply, QStringLiteral("userInfo"));
                             if (!userInfo || userInfo->isEmpty())
                                 return;
                             profileReply(*userInfo);
                         });
}

double YROiPhoneMineVC::userNameWidth(const QString& text, const QString& phone, double measuredWidth)
{
    // Worked: a name equal to the phone number (no nickname) gets 110; a measured width of 95 gets
    // 80; a measured width of 60 gets 65.
    if (text == phone)
        return 110;
    if (measuredWidth > 80)
        return 80;
    return measuredWidth + 5;
}

void YROiPhoneMineVC::profileReply(const QJsonObject& userInfo)
{
    const auto avatar = Json::text(userInfo.value(QStringLiteral("userHeadPhoto")));
    // With no avatar address an empty URL is loaded, which leaves the placeholder.
    RemoteImageLoader::setImageWithUrl(m_userHeadImg, avatar ? QUrl(*avatar) : QUrl(),
                                       Resources::image("icon_touxiang"));

    const QString phone = Json::string(userInfo.value(QStringLiteral("phone")));
    const QJsonValue nickName = userInfo.value(QStringLiteral("nickName"));
    // The name falls back to the phone number unless the nickname is present and decodes to
    // non-empty text.
    QString name = phone;
    if (!nickName.isNull() && !nickName.isUndefined()) {
        const auto decoded = UserInfoRecord::decodedNickName(Json::string(nickName));
        if (decoded && !decoded->isEmpty())
            name = *decoded;
    }
    // A record that cannot be stored leaves the previous one in place.
    UserDefaults::standard().setValue(AccountKeys::userInfo, UserInfoRecord::storable(userInfo));

    m_userNameLb->setText(name);
    const QFontMetricsF metrics(Label::systemFont(15));
    // The name is measured wrapping at a width of 80, so most names come out no wider than 80.
    const double measured = metrics.boundingRect(QRectF(0, 0, 80, 0), Qt::TextWordWrap, name).width();
    const double w = userNameWidth(name, phone, measured);
    m_userNameLb->setFrame(QRectF(35, 12, w, 20));
    // The button is w + 30 wide, with its right edge 10 short of the screen's. With a 375-wide
    // screen and w = 65: x = 375 − 65 − 40 = 270, width 95.
    m_userHeadBtn->setGeometry(QRectF(newSCREENW - w - 30 - 10, 0, w + 30, 44).toRect());
}

ScrollView* YROiPhoneMineVC::makePanel(const QString& name, double contentHeight)
{
    // Each panel fills the area right of the 120-wide menu and below the 44-high bar, and stays
    // hidden until its row is selected.
    const QSizeF size = MinePanelMetrics::panelSize(screenMetrics());
    auto* panel = new ScrollView(this);
    panel->setObjectName(name);
    panel->setFrame(QRectF(QPointF(120, 44), size));
    panel->setContentSize(QSizeF(0, contentHeight));
    panel->setBounces(true);
    panel->setShowsHorizontalScrollIndicator(false);
    panel->setShowsVerticalScrollIndicator(false);
    panel->hide();
    return panel;
}

// --- play records ---

void YROiPhoneMineVC::initPlayRecordUI()
{
    const QSizeF size = MinePanelMetrics::panelSize(screenMetrics());
    // A plain view, not made by makePanel, so it is visible from the start.
    m_playRecordView = new View(QRectF(QPointF(120, 44), size), this);
    m_playRecordView->setObjectName("playRecordView");

    const MinePanelMetrics::PlayRecordGrid grid = MinePanelMetrics::playRecordGrid(screenMetrics());
    auto* layout = new CollectionViewFlowLayout;
    layout->setItemSize(grid.itemSize);
    layout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    layout->setSectionInset(QMarginsF(grid.sideInset, 5, grid.sideInset, 5));
    m_playRecordCollectionView = new CollectionView(layout, m_playRecordView);
    m_playRecordCollectionView->setObjectName("playRecordCollectionView");
    m_playRecordCollectionView->setFrame(QRectF(QPointF(0, 0), size));
    m_playRecordCollectionView->setBackgroundColor(baseBackgroundColor());
    m_playRecordCollectionView->setAlwaysBounceVertical(true);
    m_playRecordCollectionView->registerCellClass<YROMinePlayRecordCollectionViewCell>(playRecordCellIdentifier);
    m_playRecordCollectionView->setDataSource(this);
    m_playRecordCollectionView->setDelegate(this);

    // The no-records picture is 150 square and centred, and shows only after a reply lists no
    // records.
    m_haveNotplayRecordImg = MinePanelParts::image(
        m_playRecordView, QRectF(size.width() / 2 - 75, size.height() / 2 - 75, 150, 150), QStringLiteral("noData"));
    m_haveNotplayRecordImg->setObjectName("haveNotplayRecordImg");
    m_haveNotplayRecordImg->hide();

    // Records are requested once, when the grid is built.
    getPlayRecordsNetworkRequest();
}

void YROiPhoneMineVC::getPlayRecordsNetworkRequest()
{
    AccountRequest::post(QStringLiteral("/gainUserPlayRecords"),
                         {{"userId", AccountRequest::storedText(AccountKeys::userId)}}, this,
                         [this](const QJsonValue& reply, const auto& error) {
                             if (NetWorkRequest::isFailedReply(reply, error)) {
                                 // Nothing is known of the records: the grid keeps what it
                                 // shows, without the no-records picture.
                                 m_haveNotplayRecordImg->hide();
                                 displayMessageWithText(HomeListFeed::networkMessage());
                                 return;
                             }
                             // The list is replaced whole, and the picture shows only when the new
                             // list is empty.
                             m_playRecordDataArr =
                                 HomeRecords::read<TuijianListModel>(reply, QStringLiteral("videoDatas"));
                             m_haveNotplayRecordImg->setVisible(m_playRecordDataArr.isEmpty());
                             m_playRecordCollectionView->reloadData();
                         });
}

int YROiPhoneMineVC::numberOfItemsInSection(CollectionView*, int)
{
    return int(m_playRecordDataArr.size());
}

CollectionViewCell* YROiPhoneMineVC::cellForItemAtIndexPath(CollectionView* collectionView, const IndexPath& path)
{
    auto* cell = collectionView->dequeueReusableCell<YROMinePlayRecordCollectionViewCell>(playRecordCellIdentifier,
                                                                                          path);
    // A missing cell, or a path outside the records, is returned without being filled.
    if (!cell || path.item < 0 || path.item >= m_playRecordDataArr.size())
        return cell;
    const TuijianListModel& record = m_playRecordDataArr.at(path.item);
    // A record without an image address gets the default poster.
    RemoteImageLoader::setImageWithUrl(cell->movieImg(), QUrl(record.TuijianImgUrl.value_or(QString())),
                                       Resources::image("default_movie"));
    cell->movieName()->setText(record.TuijianName.value_or(QString()));
    return cell;
}

void YROiPhoneMineVC::didSelectItemAtIndexPath(CollectionView*, const IndexPath& path)
{
    if (path.item < 0 || path.item >= m_playRecordDataArr.size())
        return;
    const TuijianListModel& record = m_playRecordDataArr.at(path.item);
    const QString contentId = record.TuijianCId.value_or(QString());
    const QString type = record.TuijianVideoType.value_or(QString());
    // A record without a content id opens nothing.
    if (contentId.isEmpty())
        return;
    // Type 01 opens TVSecondClassVC, 02 MovieSecondClassVC and 03 HotSecondClassVC; any other type
    // opens nothing.
    if (type == u"01") {
        auto* page = new TVSecondClassVC;
        page->setContentId(contentId);
        page->setBackTpye(QStringLiteral("追剧"));
        presentViewController(page, false);
    } else if (type == u"02") {
        auto* page = new MovieSecondClassVC;
        page->setContentId(contentId);
        page->setBackTpye(QStringLiteral("大片"));
        presentViewController(page, false);
    } else if (type == u"03") {
        auto* page = new HotSecondClassVC;
        page->setContentId(contentId);
        presentViewController(page, false);
    }
}

// --- invitation code and sharing ---

void YROiPhoneMineVC::initSharePanels()
{
    const double H = newSCREENH;
    // Both sharing panels scroll over a content height of H − 43.
    ScrollView* codePanel = makePanel(QStringLiteral("shareView"), H - 43);
    ScrollView* appPanel = makePanel(QStringLiteral("shareAppView"), H - 43);
    m_sharing.build(codePanel, appPanel, screenMetrics());
}

// --- about, feedback, settings, logout ---

void YROiPhoneMineVC::initAboutYarroUI()
{
    const double H = newSCREENH;
    const QSizeF size = MinePanelMetrics::panelSize(screenMetrics());
    const double Pw = size.width();
    const double Ph = size.height();
    // A content height of H − 45 covers the agreement button (from H − 100) and the owner line (H
    // − 75 to H − 60). Both are placed from the screen height H, not the panel's height.
    m_aboutYarroView = makePanel(QStringLiteral("aboutYarroView"), H - 75 + 30);
    QWidget* content = m_aboutYarroView->contentView();

    // The 180 × 140 card is centred across the panel, with its middle 20 above 40% of the panel
    // height, so its top is 0.4·Ph − 90.
    auto* card = new View(QRectF(Pw * 0.5 - 90, Ph * 0.4 - 20 - 70, 180, 140), content);
    card->setObjectName("aboutCard");
    card->setBackgroundColor(mineCardColor);
    card->setCornerRadius(12);
    // The 99 × 25 logo is centred on the point (90, 60) of the card.
    MinePanelParts::image(card, QRectF(90 - 49.5, 60 - 12.5, 99, 25), QStringLiteral("userIfoAboutYarrologo"));
    MinePanelParts::label(card, QRectF(10, 72.5 + 20, 160, 20), QStringLiteral("V%1").arg(AppConfig::appVersion()), 17,
                          mineGrey, Qt::AlignHCenter)
        ->setObjectName("versionLabel");

    auto* agreement = new Button(content);
    agreement->setObjectName("userAgreementButton");
    agreement->setGeometry(QRectF(30, H - 100, Pw - 60, 30).toRect());
    agreement->setTitle(QStringLiteral("Yarro软件许可及服务协议"));
    agreement->setTitleFont(Label::systemFont(11));
    agreement->setTitleColor(QColor(89, 111, 154));
    agreement->setTapAction([this] { userAgreementAction(); });
    MinePanelParts::label(content, QRectF(30, H - 75, Pw - 60, 15), legalName + QStringLiteral(" 版权所有"), 11,
                          mineLegalGrey, Qt::AlignHCenter);
}

void YROiPhoneMineVC::userAgreementAction()
{
    presentViewController(new WebViewVC, true);
}

void YROiPhoneMineVC::initUserSuggestUI()
{
    const double H = newSCREENH;
    const double Pw = MinePanelMetrics::panelSize(screenMetrics()).width();
    m_userSuggestView = makePanel(QStringLiteral("userSuggestView"), H - 43);
    QWidget* content = m_userSuggestView->contentView();

    // The box is 200 high and sits 40 in from each side of the panel.
    m_userSuggestTV = new TextView(QRectF(40, 15, Pw - 80, 200), content);
    m_userSuggestTV->setObjectName("userSuggestTV");
    m_userSuggestTV->setBackgroundColor(mineCardColor);
    m_userSuggestTV->setFont(Label::systemFont(13));
    // Typed text in white, apart from the grey of the placeholder.
    m_userSuggestTV->setTextColor(Qt::white);
    m_userSuggestTV->setBorder(1, mineCardColor);
    m_userSuggestTV->setCornerRadius(5);
    m_userSuggestTV->setReturnKeyType(TextView::ReturnKeyType::Done);
    m_userSuggestTV->setDelegate(this);

    // The placeholder is a label laid over the top left of the box, not part of its text. Editing
    // hides it, and a successful send may show it again.
    m_userSuggestlb = MinePanelParts::label(content, QRectF(50, 20, 230, 20),
                                            QStringLiteral("请输入反馈，我们将为您不断改进..."), 13, mineGrey);
    m_userSuggestlb->setObjectName("userSuggestlb");
    m_inputwordlb = new Label;
    m_inputwordlb->setObjectName("inputwordlb");
    m_inputwordlb->setText(counterText(suggestLimit));
    m_inputwordlb->setFont(Label::systemFont(12));
    m_inputwordlb->setTextColor(mineGrey);
    m_inputwordlb->setTextAlignment(Qt::AlignRight);
    // The counter sits inside the box, at its bottom right.
    m_userSuggestTV->addContentSubview(m_inputwordlb, QRectF(Pw - 80 - 95, 175, 85, 20));

    m_userSuggestButton = new Button(content);
    m_userSuggestButton->setObjectName("userSuggestButton");
    m_userSuggestButton->setGeometry(QRectF(Pw * 0.5 - 60, 15 + 200 + 20, 120, 32).toRect());
    m_userSuggestButton->setTitle(QStringLiteral("提交"));
    m_userSuggestButton->setTitleFont(Label::systemFont(14));
    m_userSuggestButton->setBackgroundColor(mineBlue);
    m_userSuggestButton->setCornerRadius(4);
    connect(m_userSuggestButton, &Button::pressed, this, &YROiPhoneMineVC::userSuggestAction);
}

bool YROiPhoneMineVC::textViewShouldBeginEditing(TextView*)
{
    // The placeholder is hidden as soon as editing begins, even while the text is still empty.
    m_userSuggestlb->hide();
    return true;
}

bool YROiPhoneMineVC::textViewShouldChangeTextInRange(TextView* textView, int, int length,
                                                      const QString& replacementText)
{
    // The return key ends editing and submits, as the submit button does; it adds no line.
    if (replacementText == u"\n") {
        textView->resignFirstResponder();
        m_userSuggestButton->click();
        return false;
    }
    // Deleting is always allowed; anything else only while the whole text stays within the limit.
    if (replacementText.isEmpty())
        return true;
    // Worked: with 8 characters, 3 of them selected, pasting 5 gives 8 − 3 + 5 = 10, accepted only
    // if 10 ≤ suggestLimit. A paste that contains line breaks is not the lone "\n", so it goes
    // through this check.
    return textView->text().size() - length + replacementText.size() <= suggestLimit;
}

void YROiPhoneMineVC::textViewDidChange(TextView* textView)
{
    // The stored text is what userSuggestAction sends, and the counter shows suggestLimit minus
    // its length.
    m_userSuggestText = textView->text();
    m_inputwordlb->setText(counterText(suggestLimit - m_userSuggestText->size()));
}

void YROiPhoneMineVC::userSuggestAction()
{
    Button* button = m_userSuggestButton;
    // The button stays disabled for submitPauseMs whether or not anything is sent, so presses
    // within that pause do nothing.
    button->setEnabled(false);
    after(submitPauseMs, button, [button] { button->setEnabled(true); });
    const QString text = m_userSuggestText.value_or(QString());
    // Whitespace-only text is refused, but any other text is sent untrimmed.
    if (text.trimmed().isEmpty()) {
        displayMessageWithText(QStringLiteral("请输入您的宝贵意见"));
        return;
    }
    userSuggestNetworkRequestWithSuggestContent(text);
}

void YROiPhoneMineVC::userSuggestNetworkRequestWithSuggestContent(const QString& text)
{
    // The text travels outside the cipher as a form field of its own, escaped once: the back end
    // reads it exactly as typed, and nothing in it can start another field.
    const QString params =
        RequestEnvelope::paramText({{"userId", AccountRequest::storedText(AccountKeys::userId)}}) + u';';
    // When post reports that nothing went out, the refusal message is shown. The text is captured
    // so that the reply can compare it with what the box holds then.
    const bool sent = AccountRequest::post(
        QStringLiteral("/userSuggest"), params, this,
        [this, text](const QJsonValue& reply, const auto&) { suggestReply(reply, text); }, {},
        {{"suggestContent", text}});
    if (!sent)
        displayMessageWithText(AccountRequest::tooLongMessage());
}

void YROiPhoneMineVC::suggestReply(const QJsonValue& reply, const QString& sent)
{
    if (!AccountRequest::succeeded(reply)) {
        // The text stays for another try.
        displayMessageWithText(AccountRequest::message(reply).value_or(QStringLiteral("提交失败，请稍后重试")));
        return;
    }
    // What was sent is cleared; a text typed meanwhile stays.
    if (m_userSuggestTV->text() == sent) {
        m_userSuggestTV->setText(QString());
        m_userSuggestText.reset();
        m_inputwordlb->setText(counterText(suggestLimit));
        // The placeholder comes back only while the box is not being edited.
        if (!m_userSuggestTV->isFirstResponder())
            m_userSuggestlb->show();
    }
    displayMessageWithText(AccountRequest::message(reply).value_or(QStringLiteral("提交成功，感谢您的反馈")));
}

void YROiPhoneMineVC::initSetupUI()
{
    const double H = newSCREENH;
    const double Pw = MinePanelMetrics::panelSize(screenMetrics()).width();
    m_setupView = makePanel(QStringLiteral("setupView"), H);
    QWidget* content = m_setupView->contentView();
    const QString sections[] = {QStringLiteral("网络"), QStringLiteral("通知"), QStringLiteral("系统清理")};
    const QString rows[] = {QStringLiteral("允许Wifi联网时自动播放"), QStringLiteral("接受消息推送"),
                            QStringLiteral("清理系统缓存")};
    // Section titles sit at 25, 115 and 195, and each row sits 30 below its title, at 55, 145 and
    // 225.
    const double sectionY[] = {25, 115, 195};
    const double rowY[] = {55, 145, 225};
    const double rowWidth = Pw - 90;
    for (int i = 0; i < 3; ++i) {
        MinePanelParts::label(content, QRectF(40, sectionY[i], 100, 20), sections[i], 16, Qt::white);
        auto* row = new View(QRectF(40, rowY[i], rowWidth, 40), content);
        row->setBackgroundColor(mineCardColor);
        MinePanelParts::label(row, QRectF(15, 10, rowWidth - 120, 20), rows[i], 15, mineGrey);
        auto* button = new Button(row);
        button->setGeometry(QRectF(rowWidth - 75, 5, 60, 30).toRect());
        button->setTitleColor(mineLegalGrey);
        // The third row is the cache cleaner, with its own pair of images; every button starts
        // selected.
        const bool clean = i == 2;
        button->setImage(Resources::image(clean ? "userIfo_qinglihou" : "userIfo_shezhiGuan"));
        button->setImage(Resources::image(clean ? "userIfo_qingli" : "userIfo_shezhiKai"), Button::Selected);
        button->setImageEdgeInsets(QMarginsF(2, 2, 2, 2));
        ::setTag(button, SetupAutoPlayTag + i);
        button->setSelected(true);
        connect(button, &Button::pressed, this, [this, button] { setupAction(button); });
    }
}

void YROiPhoneMineVC::setupAction(Button* button)
{
    // The selection is toggled first; the two switch tags only log their new state and save
    // nothing.
    button->setSelected(!button->isSelected());
    const int tag = ::tag(button);
    if (tag == SetupAutoPlayTag || tag == SetupPushTag) {
        yLog() << QStringLiteral("----设置 %1: %2").arg(tag).arg(button->isSelected());
        return;
    }
    // Any other tag, the cleaner's included, ends unselected and disabled, and nothing in this
    // file enables it again. The message is shown before clearing starts.
    button->setSelected(false);
    button->setEnabled(false);
    displayMessageWithText(QStringLiteral("缓存清理中..."));
    clearCache();
}

void YROiPhoneMineVC::clearCache()
{
    CacheFolder::clearCache(CacheFolder::path());
}

void YROiPhoneMineVC::initQuitLoginUI()
{
    const double H = newSCREENH;
    const QSizeF size = MinePanelMetrics::panelSize(screenMetrics());
    m_exitLoginView = makePanel(QStringLiteral("exitLoginView"), H - 43);
    // A content view the size of the panel, so the picture and the button centre on the panel
    // itself.
    auto* content = new View(QRectF(QPointF(0, 0), size), m_exitLoginView->contentView());
    const double cx = size.width() * 0.5;
    const double cy = size.height() * 0.5;
    // The picture's centre sits 20 above the panel's middle, and the button's centre sits 60 below
    // it.
    MinePanelParts::image(content, QRectF(cx - 48.5, cy - 20 - 42.25, 97, 84.5), QStringLiteral("userIfoTuichukuqi"));
    Button* quit =
        MinePanelParts::imageButton(content, QRectF(cx - 60, cy + 60 - 15.5, 120, 31), QStringLiteral("userIfoTuichu"));
    quit->setObjectName("quitLoginButton");
    connect(quit, &Button::pressed, this, &YROiPhoneMineVC::quitLoginAction);
}

void YROiPhoneMineVC::quitLoginAction()
{
    auto* alert = new AlertView(QString(), QStringLiteral("您要离开小Quil😭？"), this, QStringLiteral("你好烦"),
                                {QStringLiteral("不离开")});
    alert->setTag(QuitAlertTag);
    alert->show();
}

void YROiPhoneMineVC::alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex)
{
    // Only button index 0 of the quit alert logs out; other indexes and other alerts do nothing.
    if (alertView->tag() == QuitAlertTag && buttonIndex == 0)
        logout();
}

void YROiPhoneMineVC::logout()
{
    // The stored login is cleared before the login screen is made.
    AccountRecord::clearLogin();
    // The login screen takes the window; the screens left behind go with their timers and
    // requests.
    ViewController* login = RootScreens::makeLoginScreen();
    // Without a window, the login screen is presented over this screen instead.
    if (Window* window = MinePanelParts::windowOf(this))
        window->setRootViewController(login);
    else
        presentViewController(login, true);
}
