/*
 * Builds the sports screen: a title bar over a background picture split into two tappable halves,
 * each showing the logo and title of its kSportChannels entry. A tap on a half disables it and
 * checks the network. If a non-empty guest token is held, it asks the portal to play the channel
 * that channelIdForTag derives from the half's tag. The half takes taps again after halfRestMs.
 * viewDidLoad sets up the guest login and the player that LivePlayerScreen provides, after the
 * views.
 */
#include "YROiPhoneSportSecondVC.h"

#include "LivePlayerPanel.h"
#include "LiveTitleBar.h"
#include "LiveVariantChoice.h"
#include "NetWorkTest.h"
#include "base/Resources.h"
#include "time/Timer.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"

#include <QPointer>

namespace {

// Label data of one half, indexed by the half's position: entry 0 is the left half (tag
// halfTagBase) and entry 1 the right half (tag halfTagBase + 1).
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
    : LivePlayerScreen(parent)
{
    setObjectName("YROiPhoneSportSecondVC");
}

YROiPhoneSportSecondVC::~YROiPhoneSportSecondVC() = default;

void YROiPhoneSportSecondVC::viewDidLoad()
{
    // Order matters here: the base screen first, then the views, then the guest login that
    // supplies tokenStr(), and last the player, whose back and quality buttons call backAction and
    // tiyuEpisodePlayAction.
    YRORootVC::viewDidLoad();
    initBaseViewUI();
    getGuestTokenDataNetworkRequest();
    initPlayerUI({QStringLiteral("高清"), QStringLiteral("lnwqksddadjsddddddddddddlkj"), &LiveVariantChoice::sportMenuLabels},
                 [this] { backAction(); }, [this] { tiyuEpisodePlayAction(); });
}

void YROiPhoneSportSecondVC::initBaseViewUI()
{
    setViewBackgroundColor(Qt::white);
    initTopUI();
    initBottomUI();
}

void YROiPhoneSportSecondVC::initTopUI()
{
    m_backButton = LiveTitleBar::add(this, newSCREENW, baseBackgroundColor(), QStringLiteral("体育"), 17,
                                     [this] { gobackAction(); });
}

void YROiPhoneSportSecondVC::initBottomUI()
{
    const double w = newSCREENW;
    const double h = newSCREENH;
    // Starts at y 44, below the title bar, and fills the rest of the screen; a 480-wide screen
    // gets its own picture.
    auto* background = new ImageView(QRectF(0, 44, w, h - 44), this);
    background->setObjectName(QStringLiteral("sportBackground"));
    background->setImage(Resources::image(w == 480 ? QStringLiteral("sportbg4.jpg") : QStringLiteral("sportbg.jpg")));
    // Enabled so the half buttons placed inside the picture can be tapped.
    background->setUserInteractionEnabled(true);
    background->show();

    for (int i = 0; i < 2; ++i) {
        auto* half = new Button(background);
        half->setObjectName(QStringLiteral("half%1").arg(i));
        // Half i spans x from i·w/2 to (i+1)·w/2; on a 480-wide screen, for example, the right
        // half starts at 240.
        half->setGeometry(QRectF(i * w / 2, 0, w / 2, h - 44).toRect());
        // channelIdForTag later reads this tag to pick the channel.
        setTag(half, halfTagBase + i);
        half->setTapAction([this, half] { playAction(half); });
        half->show();
        m_halves.append(half);

        // Centred horizontally in the half at w/4 and placed 42 above the half's vertical middle;
        // the title below sits 12 above it.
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

// ---------------------------------------------------------------------------------------------
// Actions

QString YROiPhoneSportSecondVC::channelIdForTag(int tag)
{
    // Tag 1001 (the right half, 中央5) maps to "605"; tag 1000 and any other tag map to "619".
    return tag == halfTagBase + 1 ? QStringLiteral("605") : QStringLiteral("619");
}

void YROiPhoneSportSecondVC::playAction(Button* sender)
{
    // The player's quality choice returns to its starting state before another channel is played.
    if (panel())
        panel()->resetQuality();
    // The half is disabled at once, so repeated taps during the rest period send no second
    // request.
    sender->setEnabled(false);
    // With no network, the half is re-enabled right away instead of after the rest.
    if (NetWorkTest::GetNetWorkType() == u"not") {
        btnEnabled(sender);
        displayMessageWithText(networkFailureText());
        return;
    }
    // Without a non-empty token no request is sent, but the half still rests for halfRestMs.
    if (tokenStr() && !tokenStr()->isEmpty())
        getPlayUrlDataNetworkRequestById(channelIdForTag(tag(sender)));
    // Held weakly: if the half is destroyed during the rest, the timer callback does nothing.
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
    // Called from the player's top-bar back button; it does nothing if no player panel exists yet.
    if (panel())
        panel()->closePlayer();
}

void YROiPhoneSportSecondVC::gobackAction()
{
    leave();
}

void YROiPhoneSportSecondVC::tiyuEpisodePlayAction()
{
    if (panel())
        panel()->toggleMenu();
}

// ---------------------------------------------------------------------------------------------
// Requests

void YROiPhoneSportSecondVC::getPlayUrlDataNetworkRequestById(const QString& channelId)
{
    // Goes through the shared portal play path with the sports variant choice and no completion
    // callback.
    playPortalChannel(channelId, &LiveVariantChoice::sportChoice, {});
}
