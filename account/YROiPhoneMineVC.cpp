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
#include "JYMaskView.h"
#include "Json.h"
#include "MinePanelMetrics.h"
#include "MovieSecondClassVC.h"
#include "RootScreens.h"
#include "ShareTargets.h"
#include "TVSecondClassVC.h"
#include "UICopyLabel.h"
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
#include "network/SocialShare.h"
#include "storage/UserDefaults.h"
#include "time/Timer.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/TapGestureRecognizer.h"
#include "views/TextView.h"
#include "views/ViewTag.h"
#include "window/Screen.h"
#include "window/Window.h"

#include <QFontMetricsF>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {
const QColor mineGrey(140, 137, 159);
const QColor mineLegalGrey(140, 139, 139);
const QColor mineBlue(0, 158, 237);
const QColor mineCardColor(59, 56, 80);
const QString menuCellIdentifier = QStringLiteral("lnksdjslkjiijj");
const QString playRecordCellIdentifier = QStringLiteral("PlayRecordCell");
const QString legalName = QStringLiteral("Kestal Ferova Media Co., Ltd.");

Label* mineLabel(QWidget* parent, const QRectF& frame, const QString& text, double fontSize, const QColor& color,
                 Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = new Label(frame, parent);
    label->setText(text);
    label->setFont(Label::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

ImageView* mineImage(QWidget* parent, const QRectF& frame, const QString& image)
{
    auto* view = new ImageView(frame, parent);
    view->setImage(Resources::image(image));
    return view;
}

Button* imageButton(QWidget* parent, const QRectF& frame, const QString& image)
{
    auto* button = new Button(parent);
    button->setGeometry(frame.toRect());
    button->setImage(Resources::image(image));
    return button;
}

QString counterText(qsizetype left)
{
    return QStringLiteral("可输入%1字").arg(left);
}

// The window the screen lies in (the key window when it lies in none).
Window* windowOf(QWidget* screen)
{
    if (auto* window = qobject_cast<Window*>(screen->window()))
        return window;
    return Window::keyWindow();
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
}

YROiPhoneMineVC::~YROiPhoneMineVC()
{
    // The pop-up lies in the window, not in this screen: it goes with the screen.
    delete m_blackView;
}

void YROiPhoneMineVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    initDataSource();
    initBaseViewUI();
}

void YROiPhoneMineVC::initDataSource()
{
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
    initShareUI();
    initMyShareUI();
    initQuitLoginUI();
    auto* tap = new TapGestureRecognizer(this, [this] { tapView(); });
    // Menu rows and record cells keep their taps.
    tap->setShouldReceiveTouch([](QWidget* touched) {
        return !liesInCell<TableViewCell>(touched) && !liesInCell<CollectionViewCell>(touched);
    });
    getNewUserInfoNetworkRequest();
}

QList<QWidget*> YROiPhoneMineVC::panels() const
{
    return {m_playRecordView, m_shareView, m_shareAppView, m_aboutYarroView, m_userSuggestView, m_setupView,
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
    mineImage(back, QRectF(10, 13, 18, 18), QStringLiteral("btn_back"));
    // Over the back button, on the screen: a child of the 80-point button would be cut at its edge.
    // Taps on the title's part over the button still reach the button.
    auto* title = mineLabel(this, QRectF(50, 12, 100, 20), QStringLiteral("个人中心"), 17, Qt::white);
    title->setObjectName("titleLabel");

    m_userHeadBtn = new Button(this);
    m_userHeadBtn->setObjectName("userHeadBtn");
    m_userHeadBtn->setGeometry(QRectF(W - 50, 0, 40, 44).toRect());
    m_userHeadBtn->setTapAction([this] { editUserIfoAction(); });
    m_userHeadImg = mineImage(m_userHeadBtn, QRectF(0, 7, 30, 30), QStringLiteral("icon_touxiang"));
    m_userHeadImg->setObjectName("userHeadImg");
    m_userHeadImg->setCornerRadius(15);
    m_userHeadImg->setClipsToBounds(true);
    m_userHeadImg->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_userNameLb = mineLabel(m_userHeadBtn, QRectF(35, 12, 80, 20), QString(), 15, Qt::white);
    m_userNameLb->setObjectName("userNameLb");

    mineImage(this, QRectF(0, 43, W, 1), QStringLiteral("line2"));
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
    FormScreenParts::animateOffset(m_setupView, QPointF(0, 0));
    if (m_userSuggestTV)
        m_userSuggestTV->resignFirstResponder();
}

void YROiPhoneMineVC::editUserIfoAction()
{
    auto* editor = new YROiPhoneEditUserIfoVC;
    const QPointer<YROiPhoneMineVC> self(this);
    editor->setReloadHeadImgBlock([self](const QString&, const std::optional<QString>&) {
        if (self)
            self->getNewUserInfoNetworkRequest();
    });
    presentViewController(editor, false);
}

void YROiPhoneMineVC::getNewUserInfoNetworkRequest()
{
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
    if (text == phone)
        return 110;
    if (measuredWidth > 80)
        return 80;
    return measuredWidth + 5;
}

void YROiPhoneMineVC::profileReply(const QJsonObject& userInfo)
{
    const auto avatar = Json::text(userInfo.value(QStringLiteral("userHeadPhoto")));
    RemoteImageLoader::setImageWithUrl(m_userHeadImg, avatar ? QUrl(*avatar) : QUrl(),
                                       Resources::image("icon_touxiang"));

    const QString phone = Json::string(userInfo.value(QStringLiteral("phone")));
    const QJsonValue nickName = userInfo.value(QStringLiteral("nickName"));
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
    const double measured = metrics.boundingRect(QRectF(0, 0, 80, 0), Qt::TextWordWrap, name).width();
    const double w = userNameWidth(name, phone, measured);
    m_userNameLb->setFrame(QRectF(35, 12, w, 20));
    m_userHeadBtn->setGeometry(QRectF(newSCREENW - w - 30 - 10, 0, w + 30, 44).toRect());
}

ScrollView* YROiPhoneMineVC::makePanel(const QString& name, double contentHeight)
{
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

    m_haveNotplayRecordImg = mineImage(m_playRecordView,
                                       QRectF(size.width() / 2 - 75, size.height() / 2 - 75, 150, 150),
                                       QStringLiteral("noData"));
    m_haveNotplayRecordImg->setObjectName("haveNotplayRecordImg");
    m_haveNotplayRecordImg->hide();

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
    if (!cell || path.item < 0 || path.item >= m_playRecordDataArr.size())
        return cell;
    const TuijianListModel& record = m_playRecordDataArr.at(path.item);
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

void YROiPhoneMineVC::initShareUI()
{
    const double W = newSCREENW;
    const double H = newSCREENH;
    const MinePanelMetrics::InvitationPanel m = MinePanelMetrics::invitationPanel(screenMetrics());
    m_shareView = makePanel(QStringLiteral("shareView"), H - 43);
    QWidget* content = m_shareView->contentView();

    m_shareCodeButton = imageButton(content, QRectF((W - 120 - m.s) / 2, 30, m.s, m.s),
                                    QStringLiteral("userShare_dianjiyaoqingma"));
    m_shareCodeButton->setObjectName("shareCodeButton");
    // The code is asked for as soon as the finger comes down.
    connect(m_shareCodeButton, &Button::pressed, this, &YROiPhoneMineVC::shareBtnAction);
    auto* animation = new ImageView(QRectF(0, 0, m.s, m.s), m_shareCodeButton);
    QList<QPixmap> frames;
    for (int i = 1; i <= 10; ++i)
        frames.append(Resources::image(QStringLiteral("share_donghua%1").arg(i)));
    animation->setAnimationImages(frames);
    animation->setAnimationDuration(4000);
    animation->setAnimationRepeatCount(0);
    animation->startAnimating();

    mineLabel(content, QRectF(30, m.s + 50, W - 180, 20), QStringLiteral("点击获取邀请码"), 16, QColor(28, 160, 234),
              Qt::AlignHCenter);
    const QString rule1 = QStringLiteral("1.非Ferova用户或者Kestal省外用户可使用你的邀请码");
    const QString rule2 = QStringLiteral("2.每个邀请码只能绑定一个手机号码，使用后该邀请码即刻失效");
    Label* first = mineLabel(content, QRectF(m.r, H - 95, W - 180, 15), rule1, 13, mineGrey);
    first->setObjectName("rule1Label");
    Label* second = mineLabel(content, QRectF(m.r, H - 75, W - 150, 15), rule2, 13, mineGrey);
    second->setObjectName("rule2Label");
    // The narrowest screen wraps the second rule and moves the first one up.
    if (W == 480) {
        second->setNumberOfLines(0);
        second->setFrame(QRectF(m.r, H - 85, W - 150, second->sizeThatFits(W - 150).height()));
        first->setFrame(QRectF(m.r, H - 105, W - 180, 15));
    }
}

void YROiPhoneMineVC::initMyShareUI()
{
    const double W = newSCREENW;
    const double H = newSCREENH;
    const MinePanelMetrics::ShareAppPanel m = MinePanelMetrics::shareAppPanel(screenMetrics());
    m_shareAppView = makePanel(QStringLiteral("shareAppView"), H - 43);
    QWidget* content = m_shareAppView->contentView();

    const QRectF title((W - 120 - 195 * m.k) / 2, 0.4 * (H - 44), 195 * m.k, 23.5 * m.k);
    mineImage(content, title, QStringLiteral("userSharefriend"));
    for (int i = 0; i < ShareTargets::count; ++i) {
        const ShareTargets::Target& target = ShareTargets::all().at(size_t(i));
        const double x = (W - 120 - 4 * m.g - 5 * m.b) / 2 + (m.g + m.b) * i;
        const double y = title.bottom() + m.f;
        Button* button = imageButton(content, QRectF(x, y, m.b, m.b), QString::fromUtf8(target.image));
        const int tag = AppShareTagBase + i;
        ::setTag(button, tag);
        button->setTapAction([this, tag] { shareAppAction(tag); });
        mineLabel(content, QRectF(x, y + m.b + 10, m.b + 5, 15), QString::fromUtf8(target.caption), 15, mineGrey,
                  Qt::AlignHCenter);
    }
}

void YROiPhoneMineVC::shareBtnAction()
{
    getInvitationCodeNetworkRequest();
}

void YROiPhoneMineVC::getInvitationCodeNetworkRequest()
{
    // One request at a time: the button rests until the answer.
    m_shareCodeButton->setEnabled(false);
    const bool sent = AccountRequest::post(
        QStringLiteral("/gainInvitationCode"),
        {{"userId", AccountRequest::storedText(AccountKeys::userId)},
         {"mobile", AccountRequest::storedText(AccountKeys::phoneNo)}},
        this, [this](const QJsonValue& reply, const auto&) {
            m_shareCodeButton->setEnabled(true);
            m_shareCodeText.clear();
            if (!AccountRequest::succeeded(reply))
                return;
            m_shareCodeText = Json::string(reply, QStringLiteral("invitationCode"));
            initCodeShareUI();
        });
    if (!sent) {
        m_shareCodeButton->setEnabled(true);
        displayMessageWithText(AccountRequest::tooLongMessage());
    }
}

void YROiPhoneMineVC::initCodeShareUI()
{
    m_shareCode = true;
    // One pop-up at a time.
    removeCodePopup();
    const double W = newSCREENW;
    const double H = newSCREENH;
    const MinePanelMetrics::CodePopup m = MinePanelMetrics::codePopup(screenMetrics());

    const QRectF maskFrame = Screen::systemVersionNumber() < 8 ? QRectF(0, 0, H, W) : QRectF(0, 0, W, H);
    auto* mask = new JYMaskView(maskFrame);
    mask->setObjectName("blackView");
    mask->setMaskColor(QColor(0, 0, 0, 204));
    m_blackView = mask;

    const QRectF cardFrame((W - 400 * m.k) / 2, (H - 240 * m.k) / 2, 400 * m.k, 240 * m.k);
    ImageView* card = mineImage(mask, cardFrame, QStringLiteral("userShare_tanchuangBg"));
    card->setObjectName("codeCard");
    card->setUserInteractionEnabled(true);
    Button* close = imageButton(mask, QRectF(cardFrame.right(), cardFrame.top() - 30 * m.k, 30 * m.k, 30 * m.k),
                                QStringLiteral("icon_guanbi"));
    close->setObjectName("codeCloseButton");
    close->setTapAction([this] { delAction(); });

    const double ch = cardFrame.height();
    mineLabel(card, QRectF(m.d, 0.15 * ch, 70, 20), QStringLiteral("邀请码:"), 20, Qt::white);
    auto* code = new UICopyLabel(QRectF(m.d + 75, 0.15 * ch, 80, 20), card);
    code->setObjectName("codeLabel");
    code->setText(m_shareCodeText);
    code->setTextColor(Qt::white);
    code->setFont(Label::systemFont(20));
    // The code is what the user passes on: a code wider than its 80 points widens its label and the
    // hint moves along behind it; one too long for that to stay in the card gets a smaller font.
    const double hintWidth = 70;
    const double room = cardFrame.width() - code->frame().x() - hintWidth;
    for (double size = 19; code->sizeThatFits(0).width() > room && size >= 10; --size)
        code->setFont(Label::systemFont(size));
    QRectF codeFrame = code->frame();
    codeFrame.setWidth(std::max(codeFrame.width(), std::ceil(code->sizeThatFits(0).width())));
    code->setFrame(codeFrame);
    auto* hint = mineLabel(card, QRectF(codeFrame.right(), 0.16 * ch, hintWidth, 20), QStringLiteral("(长按可复制)"),
                           12, Qt::white);
    hint->setObjectName("codeHint");
    const QRectF bar((400 * m.k - 133.5 * m.k) / 2, 0.15 * ch + 20 + m.e, 133.5 * m.k, 23.5 * m.k);
    mineImage(card, bar, QStringLiteral("userShare_btn"));
    for (int i = 0; i < ShareTargets::count; ++i) {
        const ShareTargets::Target& target = ShareTargets::all().at(size_t(i));
        const double x = (400 * m.k - 4 * m.c - 5 * m.f) / 2 + (m.c + m.f) * i;
        const double y = bar.bottom() + m.a;
        Button* button = imageButton(card, QRectF(x, y, m.f, m.f), QString::fromUtf8(target.image));
        const int tag = CodeShareTagBase + i;
        ::setTag(button, tag);
        button->setTapAction([this, tag] { shareInvitationCodeAction(tag); });
        mineLabel(card, QRectF(x, y + m.f + 10, m.f + 5, 15), QString::fromUtf8(target.caption), 13, Qt::black,
                  Qt::AlignHCenter);
    }

    if (Window* window = windowOf(this))
        window->addOverlay(mask);
    else
        mask->show();
}

void YROiPhoneMineVC::removeCodePopup()
{
    if (!m_blackView)
        return;
    m_blackView->hide();
    m_blackView->deleteLater();
    m_blackView = nullptr;
}

void YROiPhoneMineVC::delAction()
{
    removeCodePopup();
    if (!m_shareCodeText.isEmpty())
        delInvitationCodeNetworkRequest();
}

void YROiPhoneMineVC::delInvitationCodeNetworkRequest()
{
    const QString cancelled = m_shareCodeText;
    // A code a friend has already received is never taken back (the back end answers the same
    // code again until it is used).
    if (m_sharedCodes.contains(cancelled))
        return;
    AccountRequest::post(QStringLiteral("/cancelInvitationCode"),
                         {{"userId", AccountRequest::storedText(AccountKeys::userId)},
                          {"mobile", AccountRequest::storedText(AccountKeys::phoneNo)},
                          {"invitationCode", cancelled}},
                         this, [this, cancelled](const QJsonValue&, const auto&) {
                             // A newer code that arrived meanwhile stays.
                             if (m_shareCodeText == cancelled)
                                 m_shareCodeText.clear();
                         });
}

void YROiPhoneMineVC::shareInvitationCodeAction(int tag)
{
    removeCodePopup();
    const QString code = m_shareCodeText;
    share(tag - CodeShareTagBase, ShareTargets::codeTitle(code), ShareTargets::codeText(), code);
}

void YROiPhoneMineVC::shareAppAction(int tag)
{
    share(tag - AppShareTagBase, ShareTargets::appTitle(), ShareTargets::appText(), std::nullopt);
}

void YROiPhoneMineVC::share(int index, const QString& title, const QString& text,
                            const std::optional<QString>& carriedCode)
{
    if (index < 0 || index >= ShareTargets::count)
        return;
    const ShareTargets::Target& target = ShareTargets::all().at(size_t(index));
    const QString platform = QString::fromUtf8(target.identifier);
    SocialShare::shared().share(target.target,
                                ShareTargets::content(index, title, text, QUrl(AppConfig::shareLinkUrl())), this,
                                [this, platform, carriedCode](int responseCode) {
                                    didFinishShare(responseCode, platform, carriedCode);
                                });
}

void YROiPhoneMineVC::didFinishShare(int responseCode, const QString& platform,
                                     const std::optional<QString>& carriedCode)
{
    if (responseCode == SocialShare::Success) {
        yLog() << QStringLiteral("分享成功share to sns name is %1").arg(platform);
        if (m_shareCode)
            m_shareSuccessCode = true;
        if (carriedCode && !carriedCode->isEmpty())
            m_sharedCodes.insert(*carriedCode);
        displayMessageWithText(ShareTargets::deliveredMessage());
        return;
    }
    displayMessageWithText(ShareTargets::failedMessage());
    // Only the share that carried the code held now takes it back: a code already shared, or
    // one another share never carried, stays valid.
    if (carriedCode && !carriedCode->isEmpty() && *carriedCode == m_shareCodeText)
        delInvitationCodeNetworkRequest();
}

// --- about, feedback, settings, logout ---

void YROiPhoneMineVC::initAboutYarroUI()
{
    const double H = newSCREENH;
    const QSizeF size = MinePanelMetrics::panelSize(screenMetrics());
    const double Pw = size.width();
    const double Ph = size.height();
    m_aboutYarroView = makePanel(QStringLiteral("aboutYarroView"), H - 75 + 30);
    QWidget* content = m_aboutYarroView->contentView();

    auto* card = new View(QRectF(Pw * 0.5 - 90, Ph * 0.4 - 20 - 70, 180, 140), content);
    card->setObjectName("aboutCard");
    card->setBackgroundColor(mineCardColor);
    card->setCornerRadius(12);
    mineImage(card, QRectF(90 - 49.5, 60 - 12.5, 99, 25), QStringLiteral("userIfoAboutYarrologo"));
    mineLabel(card, QRectF(10, 72.5 + 20, 160, 20), QStringLiteral("V%1").arg(AppConfig::appVersion()), 17, mineGrey,
              Qt::AlignHCenter)
        ->setObjectName("versionLabel");

    auto* agreement = new Button(content);
    agreement->setObjectName("userAgreementButton");
    agreement->setGeometry(QRectF(30, H - 100, Pw - 60, 30).toRect());
    agreement->setTitle(QStringLiteral("Yarro软件许可及服务协议"));
    agreement->setTitleFont(Label::systemFont(11));
    agreement->setTitleColor(QColor(89, 111, 154));
    agreement->setTapAction([this] { userAgreementAction(); });
    mineLabel(content, QRectF(30, H - 75, Pw - 60, 15), legalName + QStringLiteral(" 版权所有"), 11, mineLegalGrey,
              Qt::AlignHCenter);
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

    m_userSuggestlb = mineLabel(content, QRectF(50, 20, 230, 20), QStringLiteral("请输入反馈，我们将为您不断改进..."), 13,
                                mineGrey);
    m_userSuggestlb->setObjectName("userSuggestlb");
    m_inputwordlb = new Label;
    m_inputwordlb->setObjectName("inputwordlb");
    m_inputwordlb->setText(counterText(suggestLimit));
    m_inputwordlb->setFont(Label::systemFont(12));
    m_inputwordlb->setTextColor(mineGrey);
    m_inputwordlb->setTextAlignment(Qt::AlignRight);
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
    return textView->text().size() - length + replacementText.size() <= suggestLimit;
}

void YROiPhoneMineVC::textViewDidChange(TextView* textView)
{
    m_userSuggestText = textView->text();
    m_inputwordlb->setText(counterText(suggestLimit - m_userSuggestText->size()));
}

void YROiPhoneMineVC::userSuggestAction()
{
    Button* button = m_userSuggestButton;
    button->setEnabled(false);
    after(submitPauseMs, button, [button] { button->setEnabled(true); });
    const QString text = m_userSuggestText.value_or(QString());
    if (text.trimmed().isEmpty()) {
        displayMessageWithText(QStringLiteral("请输入您的宝贵意见"));
        return;
    }
    userSuggestNetworkRequestWithSuggestContent(text);
}

void YROiPhoneMineVC::userSuggestNetworkRequestWithSuggestContent(const QString& text)
{
    // The text travels outside the cipher as its own form field, escaped so that it cannot start
    // another field.
    const QString params =
        RequestEnvelope::paramText({{"userId", AccountRequest::storedText(AccountKeys::userId)}}) + u';';
    const bool sent = AccountRequest::post(
        QStringLiteral("/userSuggest"), params, this,
        [this, text](const QJsonValue& reply, const auto&) { suggestReply(reply, text); }, {{"suggestContent", text}});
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
    const double sectionY[] = {25, 115, 195};
    const double rowY[] = {55, 145, 225};
    const double rowWidth = Pw - 90;
    for (int i = 0; i < 3; ++i) {
        mineLabel(content, QRectF(40, sectionY[i], 100, 20), sections[i], 16, Qt::white);
        auto* row = new View(QRectF(40, rowY[i], rowWidth, 40), content);
        row->setBackgroundColor(mineCardColor);
        mineLabel(row, QRectF(15, 10, rowWidth - 120, 20), rows[i], 15, mineGrey);
        auto* button = new Button(row);
        button->setGeometry(QRectF(rowWidth - 75, 5, 60, 30).toRect());
        button->setTitleColor(mineLegalGrey);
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
    button->setSelected(!button->isSelected());
    const int tag = ::tag(button);
    if (tag == SetupAutoPlayTag || tag == SetupPushTag) {
        yLog() << QStringLiteral("----设置 %1: %2").arg(tag).arg(button->isSelected());
        return;
    }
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
    auto* content = new View(QRectF(QPointF(0, 0), size), m_exitLoginView->contentView());
    const double cx = size.width() * 0.5;
    const double cy = size.height() * 0.5;
    mineImage(content, QRectF(cx - 48.5, cy - 20 - 42.25, 97, 84.5), QStringLiteral("userIfoTuichukuqi"));
    Button* quit = imageButton(content, QRectF(cx - 60, cy + 60 - 15.5, 120, 31), QStringLiteral("userIfoTuichu"));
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
    if (alertView->tag() == QuitAlertTag && buttonIndex == 0)
        logout();
}

void YROiPhoneMineVC::logout()
{
    AccountRecord::clearLogin();
    // The login screen takes the window; the screens left behind go with their timers and
    // requests.
    ViewController* login = RootScreens::makeLoginScreen();
    if (Window* window = windowOf(this))
        window->setRootViewController(login);
    else
        presentViewController(login, true);
}
