/*
 * Builds and runs the two share panels of the personal centre. In the invitation-code panel, a
 * button asks the back end for a code and shows it in a window-level pop-up with share buttons; in
 * the share-app panel, the buttons share the app link. Both rows of share buttons come from
 * addShareButtons, which tags each button with a base plus the target's index so the action can
 * recover the target. The code state lives in m_shareCodeText (the code held now), m_sharedCodes
 * (codes a share delivered) and the pop-up pointer m_blackView. A held code is cancelled at the
 * back end when the pop-up is closed or a share carrying it fails, unless it was already
 * delivered, and results reach the screen through the message signal.
 */
#include "SharePanels.h"

#include "AccountKeys.h"
#include "AccountRequest.h"
#include "AppConfig.h"
#include "Json.h"
#include "MinePanelMetrics.h"
#include "MinePanelParts.h"
#include "ShareTargets.h"
#include "UICopyLabel.h"
#include "base/Log.h"
#include "base/Resources.h"
#include "lists/ScrollView.h"
#include "network/SocialShare.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ViewTag.h"
#include "window/Screen.h"
#include "window/Window.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

SharePanels::SharePanels(QObject* parent)
    : QObject(parent)
{
}

SharePanels::~SharePanels()
{
    // The pop-up lies in the window, not in the screen: it goes with the screen.
    delete m_blackView;
}

void SharePanels::build(ScrollView* codePanel, ScrollView* appPanel, const ScreenMetrics& metrics)
{
    // Stored first, because both init methods read the metrics and the two panels.
    m_metrics = metrics;
    m_shareView = codePanel;
    m_shareAppView = appPanel;
    initShareUI();
    initMyShareUI();
}

void SharePanels::initShareUI()
{
    const double W = m_metrics.newSCREENW;
    const double H = m_metrics.newSCREENH;
    const MinePanelMetrics::InvitationPanel m = MinePanelMetrics::invitationPanel(m_metrics);
    QWidget* content = m_shareView->contentView();

    // Centred across the panel width W − 120 (the menu takes 120): W 568 with side 104 gives x
    // 172.
    m_shareCodeButton = MinePanelParts::imageButton(content, QRectF((W - 120 - m.s) / 2, 30, m.s, m.s),
                                                    QStringLiteral("userShare_dianjiyaoqingma"));
    m_shareCodeButton->setObjectName("shareCodeButton");
    // The code is asked for as soon as the finger comes down.
    connect(m_shareCodeButton, &Button::pressed, this, &SharePanels::shareBtnAction);
    auto* animation = new ImageView(QRectF(0, 0, m.s, m.s), m_shareCodeButton);
    QList<QPixmap> frames;
    // Ten frames, share_donghua1 to share_donghua10, are played over 4000 ms.
    for (int i = 1; i <= 10; ++i)
        frames.append(Resources::image(QStringLiteral("share_donghua%1").arg(i)));
    animation->setAnimationImages(frames);
    animation->setAnimationDuration(4000);
    animation->setAnimationRepeatCount(0);
    animation->startAnimating();

    MinePanelParts::label(content, QRectF(30, m.s + 50, W - 180, 20), QStringLiteral("点击获取邀请码"), 16,
                          QColor(28, 160, 234), Qt::AlignHCenter);
    const QString rule1 = QStringLiteral("1.非Ferova用户或者Kestal省外用户可使用你的邀请码");
    const QString rule2 = QStringLiteral("2.每个邀请码只能绑定一个手机号码，使用后该邀请码即刻失效");
    Label* first = MinePanelParts::label(content, QRectF(m.r, H - 95, W - 180, 15), rule1, 13, MinePanelParts::grey());
    first->setObjectName("rule1Label");
    Label* second = MinePanelParts::label(content, QRectF(m.r, H - 75, W - 150, 15), rule2, 13, MinePanelParts::grey());
    second->setObjectName("rule2Label");
    // The narrowest screen wraps the second rule and moves the first one up.
    if (W == 480) {
        second->setNumberOfLines(0);
        second->setFrame(QRectF(m.r, H - 85, W - 150, second->sizeThatFits(W - 150).height()));
        first->setFrame(QRectF(m.r, H - 105, W - 180, 15));
    }
}

void SharePanels::initMyShareUI()
{
    const double W = m_metrics.newSCREENW;
    const double H = m_metrics.newSCREENH;
    const MinePanelMetrics::ShareAppPanel m = MinePanelMetrics::shareAppPanel(m_metrics);
    QWidget* content = m_shareAppView->contentView();

    // The title image is 195 by 23.5 scaled by k and sits 40% of the way down the panel height;
    // the buttons start m.f below it.
    const QRectF title((W - 120 - 195 * m.k) / 2, 0.4 * (H - 44), 195 * m.k, 23.5 * m.k);
    MinePanelParts::image(content, title, QStringLiteral("userSharefriend"));
    // The formula centres five buttons and four gaps in the panel: with W 568, b 55 and g 15 it
    // gives (448 − 60 − 275) / 2 = 56.5.
    addShareButtons(content, QPointF((W - 120 - 4 * m.g - 5 * m.b) / 2, title.bottom() + m.f), m.b, m.g, 15,
                    MinePanelParts::grey(), AppShareTagBase, [this](int tag) { shareAppAction(tag); });
}

void SharePanels::addShareButtons(QWidget* parent, const QPointF& origin, double side, double gap, double captionSize,
                                  const QColor& captionColor, int tagBase, const std::function<void(int)>& action)
{
    for (int i = 0; i < ShareTargets::count; ++i) {
        const ShareTargets::Target& target = ShareTargets::all().at(size_t(i));
        // Buttons step by side + gap from the origin; each caption sits 10 below its button and is
        // 5 wider.
        const double x = origin.x() + (gap + side) * i;
        const double y = origin.y();
        Button* button = MinePanelParts::imageButton(parent, QRectF(x, y, side, side), QString::fromUtf8(target.image));
        // The tag base keeps the two button rows apart, and share subtracts it again to get the
        // target index.
        const int tag = tagBase + i;
        ::setTag(button, tag);
        // The tag is captured by value, so each button reports its own target.
        button->setTapAction([action, tag] { action(tag); });
        MinePanelParts::label(parent, QRectF(x, y + side + 10, side + 5, 15), QString::fromUtf8(target.caption),
                              captionSize, captionColor, Qt::AlignHCenter);
    }
}

void SharePanels::shareBtnAction()
{
    getInvitationCodeNetworkRequest();
}

void SharePanels::getInvitationCodeNetworkRequest()
{
    // One request at a time: the button rests until the answer.
    m_shareCodeButton->setEnabled(false);
    // The reply callback re-enables the button on every answer; the code text is cleared first, so
    // a refused request leaves no older code to cancel or share.
    const bool sent = AccountRequest::post(
        QStringLiteral("/gainInvitationCode"),
        {{"userId", AccountRequest::storedText(AccountKeys::userId)},
         {"mobile", AccountRequest::storedText(AccountKeys::phoneNo)}},
        this, [this](const QJsonValue& reply, const auto&) {
            m_shareCodeButton->setEnabled(true);
            m_shareCodeText.clear();
            if (!AccountRequest::succeeded(reply))
                return;
            // A success that carries no code gives nothing to show or pass on: a refusal.
            const QString code = Json::string(reply, QStringLiteral("invitationCode"));
            if (code.trimmed().isEmpty())
                return;
            m_shareCodeText = code;
            initCodeShareUI();
        });
    // With nothing sent, no reply will re-enable the button, so it is re-enabled here.
    if (!sent) {
        m_shareCodeButton->setEnabled(true);
        emit message(AccountRequest::tooLongMessage());
    }
}

void SharePanels::initCodeShareUI()
{
    // Marks that a code pop-up has been shown; didFinishShare reads this to set
    // m_shareSuccessCode.
    m_shareCode = true;
    // One pop-up at a time.
    removeCodePopup();
    const double W = m_metrics.newSCREENW;
    const double H = m_metrics.newSCREENH;
    const MinePanelMetrics::CodePopup m = MinePanelMetrics::codePopup(m_metrics);

    // Below system version 8, the mask frame takes H by W, with width and height swapped.
    const QRectF maskFrame = Screen::systemVersionNumber() < 8 ? QRectF(0, 0, H, W) : QRectF(0, 0, W, H);
    // The mask is created without a parent; it is held through m_blackView and freed by
    // removeCodePopup or the destructor.
    auto* mask = new JYMaskView(maskFrame);
    mask->setObjectName("blackView");
    mask->setMaskColor(QColor(0, 0, 0, 204));
    m_blackView = mask;

    // The card is 400 by 240 scaled by k and centred on the screen; with k 1.0 on 568 by 320 its
    // origin is (84, 40).
    const QRectF cardFrame((W - 400 * m.k) / 2, (H - 240 * m.k) / 2, 400 * m.k, 240 * m.k);
    ImageView* card = MinePanelParts::image(mask, cardFrame, QStringLiteral("userShare_tanchuangBg"));
    card->setObjectName("codeCard");
    card->setUserInteractionEnabled(true);
    // The close button sits outside the card's top-right corner: its left edge at the card's right
    // and its bottom at the card's top.
    Button* close = MinePanelParts::imageButton(
        mask, QRectF(cardFrame.right(), cardFrame.top() - 30 * m.k, 30 * m.k, 30 * m.k), QStringLiteral("icon_guanbi"));
    close->setObjectName("codeCloseButton");
    close->setTapAction([this] { delAction(); });

    const double ch = cardFrame.height();
    MinePanelParts::label(card, QRectF(m.d, 0.15 * ch, 70, 20), QStringLiteral("邀请码:"), 20, Qt::white);
    auto* code = new UICopyLabel(QRectF(m.d + 75, 0.15 * ch, 80, 20), card);
    code->setObjectName("codeLabel");
    code->setText(m_shareCodeText);
    code->setTextColor(Qt::white);
    code->setFont(Label::systemFont(20));
    // The code is what the user passes on: a code wider than its 80 points widens its label and the
    // hint moves along behind it; one too long for that to stay in the card gets a smaller font.
    const double hintWidth = 70;
    // room is what the card leaves to the right of the code's x once the hint is placed; with k
    // 1.0 and d 60 it is 400 − 135 − 70 = 195.
    const double room = cardFrame.width() - code->frame().x() - hintWidth;
    // The font shrinks one point at a time from 19 while the text is wider than room, and stops
    // after 10 even if the text still does not fit.
    for (double size = 19; code->sizeThatFits(0).width() > room && size >= 10; --size)
        code->setFont(Label::systemFont(size));
    QRectF codeFrame = code->frame();
    // The label never narrows below its 80 points; a wider text gets its width rounded up so it is
    // not clipped, and the hint starts at its right edge.
    codeFrame.setWidth(std::max(codeFrame.width(), std::ceil(code->sizeThatFits(0).width())));
    code->setFrame(codeFrame);
    auto* hint = MinePanelParts::label(card, QRectF(codeFrame.right(), 0.16 * ch, hintWidth, 20),
                                       QStringLiteral("(长按可复制)"), 12, Qt::white);
    hint->setObjectName("codeHint");
    // The bar image is centred in the card width and placed m.e below the code line, which ends at
    // 0.15 × ch + 20.
    const QRectF bar((400 * m.k - 133.5 * m.k) / 2, 0.15 * ch + 20 + m.e, 133.5 * m.k, 23.5 * m.k);
    MinePanelParts::image(card, bar, QStringLiteral("userShare_btn"));
    // The same centring as the app panel, but across the card width 400 × k instead of the panel
    // width.
    addShareButtons(card, QPointF((400 * m.k - 4 * m.c - 5 * m.f) / 2, bar.bottom() + m.a), m.f, m.c, 13, Qt::black,
                    CodeShareTagBase, [this](int tag) { shareInvitationCodeAction(tag); });

    // The pop-up covers the window as an overlay; without a window it is shown as a parentless,
    // top-level widget.
    if (Window* window = MinePanelParts::windowOf(m_shareView))
        window->addOverlay(mask);
    else
        mask->show();
}

void SharePanels::removeCodePopup()
{
    if (!m_blackView)
        return;
    // Hidden at once and deleted later, so a tap handled by the pop-up's own close button can
    // finish before the widget goes.
    m_blackView->hide();
    m_blackView->deleteLater();
    // Nulled so that a second call, or the destructor, finds nothing more to delete.
    m_blackView = nullptr;
}

void SharePanels::delAction()
{
    removeCodePopup();
    // An empty text means no code is held (refused, failed or already cancelled), so there is
    // nothing to cancel.
    if (!m_shareCodeText.isEmpty())
        delInvitationCodeNetworkRequest();
}

void SharePanels::delInvitationCodeNetworkRequest()
{
    // Copied now because m_shareCodeText may change before the reply arrives; the reply compares
    // against this copy.
    const QString cancelled = m_shareCodeText;
    // A code a friend has already received is never taken back (the back end answers the same
    // code again until it is used).
    if (m_sharedCodes.contains(cancelled))
        return;
    // The reply's content is ignored: any answer clears the held code if it is still the one
    // cancelled.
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

void SharePanels::shareInvitationCodeAction(int tag)
{
    // The pop-up closes before sharing; the code is copied so the share's result is judged against
    // it, not against whatever is held later.
    removeCodePopup();
    const QString code = m_shareCodeText;
    share(tag - CodeShareTagBase, ShareTargets::codeTitle(code), ShareTargets::codeText(), code);
}

void SharePanels::shareAppAction(int tag)
{
    // App shares carry no code, so their failure never cancels one.
    share(tag - AppShareTagBase, ShareTargets::appTitle(), ShareTargets::appText(), std::nullopt);
}

void SharePanels::share(int index, const QString& title, const QString& text, const std::optional<QString>& carriedCode)
{
    // An index outside the targets, as from a tag with the wrong base, shares nothing.
    if (index < 0 || index >= ShareTargets::count)
        return;
    const ShareTargets::Target& target = ShareTargets::all().at(size_t(index));
    const QString platform = QString::fromUtf8(target.identifier);
    // platform and carriedCode are captured by value, so the result is judged against this share's
    // code, even if a newer code is held by then.
    SocialShare::shared().share(target.target,
                                ShareTargets::content(index, title, text, QUrl(AppConfig::shareLinkUrl())), this,
                                [this, platform, carriedCode](int responseCode) {
                                    didFinishShare(responseCode, platform, carriedCode);
                                });
}

void SharePanels::didFinishShare(int responseCode, const QString& platform, const std::optional<QString>& carriedCode)
{
    if (responseCode == SocialShare::Success) {
        yLog() << QStringLiteral("分享成功share to sns name is %1").arg(platform);
        // Success is recorded in m_shareSuccessCode only once a code pop-up has been shown;
        // delivered codes go into m_sharedCodes, so a later close or failed share never cancels
        // them.
        if (m_shareCode)
            m_shareSuccessCode = true;
        if (carriedCode && !carriedCode->isEmpty())
            m_sharedCodes.insert(*carriedCode);
        emit message(ShareTargets::deliveredMessage());
        return;
    }
    // The failure message goes out before any cancel request is made.
    emit message(ShareTargets::failedMessage());
    // Only the share that carried the code held now takes it back: a code already shared, or
    // one another share never carried, stays valid.
    if (carriedCode && !carriedCode->isEmpty() && *carriedCode == m_shareCodeText)
        delInvitationCodeNetworkRequest();
}
