#include "YROiPhoneSportSecondVC.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "LivePlayerPanel.h"
#include "LivePortal.h"
#include "LiveVariantChoice.h"
#include "NetWorkTest.h"
#include "Resources.h"
#include "Timer.h"
#include "ViewTag.h"

#include <QPointer>

namespace {

struct SportChannel
{
    const char* logo;
    const char16_t* title;
};

// The dash in both titles is the full-width hyphen-minus.
constexpr SportChannel kSportChannels[] = {
    {"sportcctv5+", u"中央5+－体育赛事"},
    {"sportcctv5", u"中央5－体育"},
};

} // namespace

YROiPhoneSportSecondVC::YROiPhoneSportSecondVC(QWidget* parent)
    : YRORootVC(parent)
{
    setObjectName("YROiPhoneSportSecondVC");
}

YROiPhoneSportSecondVC::~YROiPhoneSportSecondVC()
{
    m_leaving = true;
    // The panel takes its mask off the key window.
    delete m_panel;
}

void YROiPhoneSportSecondVC::viewDidLoad()
{
    YRORootVC::viewDidLoad();
    initBaseViewUI();
    getGuestTokenDataNetworkRequest();
    initPlayerUI();
}

void YROiPhoneSportSecondVC::initBaseViewUI()
{
    setViewBackgroundColor(Qt::white);
    initTopUI();
    initBottomUI();
}

void YROiPhoneSportSecondVC::initTopUI()
{
    const double w = newSCREENW;
    auto* topBar = new View(QRectF(0, 0, w, 44), this);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setBackgroundColor(baseBackgroundColor());
    topBar->show();

    auto* line = new ImageView(QRectF(0, 42.5, w, 1.5), topBar);
    line->setImage(Resources::image(QStringLiteral("line2")));
    line->show();

    m_backButton = new Button(topBar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setGeometry(0, 0, 80, 44);
    m_backButton->setTapAction([this] { gobackAction(); });
    m_backButton->show();
    auto* backImage = new ImageView(QRectF(10, 13, 18, 18), m_backButton);
    backImage->setImage(Resources::image(QStringLiteral("btn_back")));
    backImage->show();

    auto* title = new Label(QRectF(50, 12, w - 100, 20), topBar);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(Label::systemFont(17));
    title->setTextColor(Qt::white);
    title->setTextAlignment(Qt::AlignHCenter);
    title->setText(QStringLiteral("体育"));
    title->show();
}

void YROiPhoneSportSecondVC::initBottomUI()
{
    const double w = newSCREENW;
    const double h = newSCREENH;
    auto* background = new ImageView(QRectF(0, 44, w, h - 44), this);
    background->setObjectName(QStringLiteral("sportBackground"));
    background->setImage(Resources::image(w == 480 ? QStringLiteral("sportbg4.jpg") : QStringLiteral("sportbg.jpg")));
    background->setUserInteractionEnabled(true);
    background->show();

    for (int i = 0; i < 2; ++i) {
        auto* half = new Button(background);
        half->setObjectName(QStringLiteral("half%1").arg(i));
        half->setGeometry(QRectF(i * w / 2, 0, w / 2, h - 44).toRect());
        setTag(half, halfTagBase + i);
        half->setTapAction([this, half] { playAction(half); });
        half->show();
        m_halves.append(half);

        auto* logo = new ImageView(QRectF(w / 4 - 74.5 / 2, h / 2 - 42 - 16.5 / 2, 74.5, 16.5), half);
        logo->setObjectName(QStringLiteral("halfLogo"));
        logo->setImage(Resources::image(QString::fromLatin1(kSportChannels[i].logo)));
        logo->show();

        auto* title = new Label(QRectF(w / 4 - 100, h / 2 - 12 - 10, 200, 20), half);
        title->setObjectName(QStringLiteral("halfTitle"));
        title->setFont(Label::systemFont(16));
        title->setTextColor(Qt::white);
        title->setTextAlignment(Qt::AlignHCenter);
        title->setText(QString::fromUtf16(kSportChannels[i].title));
        title->show();
    }
}

void YROiPhoneSportSecondVC::initPlayerUI()
{
    m_panel = new LivePlayerPanel(this, screenMetrics(),
                                  {QStringLiteral("高清"), QStringLiteral("lnwqksddadjsddddddddddddlkj"),
                                   &LiveVariantChoice::sportMenuLabels});
    m_panel->playerBackButton()->setTapAction([this] { backAction(); });
    m_panel->qualityButton()->setTapAction([this] { tiyuEpisodePlayAction(); });
}

// ---------------------------------------------------------------------------------------------
// Views of the player

FMGVideoPlayView* YROiPhoneSportSecondVC::fmVideoPlayer() const
{
    return m_panel ? m_panel->player() : nullptr;
}

Label* YROiPhoneSportSecondVC::episodePlayLb() const
{
    return m_panel ? m_panel->channelLabel() : nullptr;
}

Button* YROiPhoneSportSecondVC::episodePlayTypeBtn() const
{
    return m_panel ? m_panel->qualityButton() : nullptr;
}

TableView* YROiPhoneSportSecondVC::episodePlayTypeTableView() const
{
    return m_panel ? m_panel->menu() : nullptr;
}

JYMaskView* YROiPhoneSportSecondVC::blackView() const
{
    return m_panel ? m_panel->mask() : nullptr;
}

Button* YROiPhoneSportSecondVC::playerBackButton() const
{
    return m_panel ? m_panel->playerBackButton() : nullptr;
}

QStringList YROiPhoneSportSecondVC::selectUrlArr() const
{
    return m_panel ? m_panel->variants() : QStringList();
}

QStringList YROiPhoneSportSecondVC::episodePlayTypeArr() const
{
    return m_panel ? m_panel->labels() : QStringList();
}

qint64 YROiPhoneSportSecondVC::firstPath() const
{
    return m_panel ? m_panel->firstPath() : 0;
}

// ---------------------------------------------------------------------------------------------
// Actions

QString YROiPhoneSportSecondVC::channelIdForTag(int tag)
{
    return tag == halfTagBase + 1 ? QStringLiteral("605") : QStringLiteral("619");
}

void YROiPhoneSportSecondVC::playAction(Button* sender)
{
    if (m_panel)
        m_panel->resetQuality();
    sender->setEnabled(false);
    if (NetWorkTest::GetNetWorkType() == u"not") {
        btnEnabled(sender);
        displayMessageWithText(QStringLiteral("请检查网络情况"));
        return;
    }
    if (m_tokenStr && !m_tokenStr->isEmpty())
        getPlayUrlDataNetworkRequestById(channelIdForTag(tag(sender)));
    const QPointer<Button> half(sender);
    after(halfRestMs, this, [this, half] {
        if (half)
            btnEnabled(half);
    });
}

void YROiPhoneSportSecondVC::btnEnabled(Button* sender)
{
    sender->setEnabled(true);
}

void YROiPhoneSportSecondVC::backAction()
{
    if (m_panel)
        m_panel->closePlayer();
}

void YROiPhoneSportSecondVC::gobackAction()
{
    m_leaving = true;
    if (m_panel)
        m_panel->stopForLeaving();
    dismissViewController(true);
}

void YROiPhoneSportSecondVC::tiyuEpisodePlayAction()
{
    if (m_panel)
        m_panel->toggleMenu();
}

void YROiPhoneSportSecondVC::openPlayer(const QString& address)
{
    if (m_panel)
        m_panel->openPlayer(address);
}

// ---------------------------------------------------------------------------------------------
// Requests

bool YROiPhoneSportSecondVC::isLeaving() const
{
    return m_leaving || isBeingDismissed();
}

void YROiPhoneSportSecondVC::getGuestTokenDataNetworkRequest()
{
    LivePortal::postGuestLogin(this, [this](const QJsonValue& reply) {
        if (isLeaving())
            return;
        if (const auto token = LivePortal::tokenOf(reply))
            m_tokenStr = token;
    });
}

void YROiPhoneSportSecondVC::getPlayUrlDataNetworkRequestById(const QString& channelId)
{
    const quint64 generation = ++m_playGeneration;
    LivePortal::postTvPlay(this, m_tokenStr.value_or(QString()), channelId, [this, generation](const QJsonValue& reply) {
        if (isLeaving() || generation != m_playGeneration)
            return;
        const auto info = LivePortal::playInfoOf(reply);
        if (!info)
            return;
        m_panel->channelLabel()->setText(info->name);
        const QString playLink = info->playLink;
        LivePortal::getPlaylist(this, playLink, [this, generation, playLink](const QString& playlist) {
            if (isLeaving() || generation != m_playGeneration)
                return;
            m_panel->playChoice(LiveVariantChoice::sportChoice(playlist, playLink));
        });
    });
}
