/*
 * Prepares the account tests' environment and offers helpers over the fake peer, the key window
 * and the widgets. SetUp points the API settings at the peer, installs the two root screen makers,
 * routes URL opening into the opened list and registers three share services. TearDown first
 * settles outstanding peer traffic, then clears each of these so no maker, handler or service
 * outlives the test. Request helpers read the peer's recorded requests to a path built by api()
 * and decode the last body through FormCode.
 */
#include "AccountFixture.h"

#include "AccountKeys.h"
#include "FormCode.h"
#include "PeerSettle.h"
#include "RootScreens.h"
#include "TestWidgets.h"
#include "YROiPhoneNewLoginVC.h"
#include "network/SocialShare.h"
#include "network/UrlOpener.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "views/Label.h"
#include "window/Toast.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QTest>

void AccountFixture::SetUp()
{
    YarroTest::SetUp();
    // This prefix must match the one api() adds, so replies set with reply() and requests read
    // back with requestsTo() use the same paths.
    setSetting("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
    setSetting("ApiRootUrl", peer.url("/yarrovideo"));
    setSetting("ShareLinkUrl", "http://portal.example/shtml/index.jsp");
    setSetting("NetworkType", "wifi");
    RootScreens::homeScreenMaker() = [] {
        auto* screen = new ViewController;
        screen->setObjectName("home");
        return screen;
    };
    RootScreens::loginScreenMaker() = [] { return new YROiPhoneNewLoginVC; };
    // The handler reports success, so each address counts as opened while it is only recorded.
    UrlOpener::setHandler([this](const QUrl& url) {
        opened.append(url);
        return true;
    });
    SocialShare& share = SocialShare::shared();
    share.reset();
    share.registerService(SocialShare::Service::WeChat, {"wx1", "secret", "http://portal.example/"});
    share.registerService(SocialShare::Service::QQ, {"1234", "key", "http://portal.example/"});
    share.registerService(SocialShare::Service::Weibo, {"5678", "secret", "http://portal.example/cb"});
    log = std::make_unique<LogCapture>();
}

void AccountFixture::TearDown()
{
    // Settling first lets answers still in flight be handled while the makers and the URL handler
    // are still installed.
    settle();
    log.reset();
    RootScreens::homeScreenMaker() = nullptr;
    RootScreens::loginScreenMaker() = nullptr;
    UrlOpener::setHandler(nullptr);
    SocialShare::shared().reset();
    YarroTest::TearDown();
}

void AccountFixture::setRoot(ViewController* screen)
{
    window()->setRootViewController(screen);
    flushEvents();
}

ViewController* AccountFixture::root() const
{
    // With no key window, both root and top give null instead of failing.
    Window* w = Window::keyWindow();
    return w ? w->rootViewController() : nullptr;
}

ViewController* AccountFixture::top() const
{
    Window* w = Window::keyWindow();
    return w ? w->topViewController() : nullptr;
}

void AccountFixture::logIn(const QString& userId, const QString& phone)
{
    UserDefaults& d = UserDefaults::standard();
    d.setBool(AccountKeys::YarroisLogin, true);
    d.setString(AccountKeys::userId, userId);
    d.setString(AccountKeys::phoneNo, phone);
}

Reply AccountFixture::status(int value, const QJsonObject& more)
{
    QJsonObject object = more;
    // QJsonObject::insert replaces an existing key, so value wins over any "status" already given
    // in more.
    object.insert("status", value);
    return Reply::json(object);
}

bool AccountFixture::waitForRequests(const QString& service, int count)
{
    return PeerSettle::waitForRequests(peer, api(service), count);
}

void AccountFixture::settle()
{
    PeerSettle::settle(peer);
}

QList<RecordedRequest> AccountFixture::requestsTo(const QString& service) const
{
    return peer.requestsTo(api(service));
}

std::optional<QString> AccountFixture::lastParams(const QString& service) const
{
    const QList<RecordedRequest> requests = requestsTo(service);
    // No request to the service gives nullopt, which a caller can tell apart from an empty
    // parameter text.
    if (requests.isEmpty())
        return std::nullopt;
    return FormCode::decipher(requests.last().body);
}

std::optional<QString> AccountFixture::lastField(const QString& service, const QString& name) const
{
    const QList<RecordedRequest> requests = requestsTo(service);
    if (requests.isEmpty())
        return std::nullopt;
    return FormCode::field(requests.last().body, name);
}

void AccountFixture::type(QWidget* field, const QString& text)
{
    typeText(field, text);
}

void AccountFixture::retype(QWidget* field, const QString& text)
{
    // Ctrl+A selects the whole text first, so typing replaces it; for an empty text, Backspace
    // deletes the selection.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        type(field, text);
}

void AccountFixture::forEachScreenAndFont(const std::function<void()>& check)
{
    const QFont desktopFont = QApplication::font();
    // The guard puts the desktop font back whenever the function ends, even after a failed check.
    const auto restore = qScopeGuard([&desktopFont] { QApplication::setFont(desktopFont); });
    // Eight runs in all: two families times four sizes, with the family loop outermost.
    for (const QString& family : {desktopFont.family(), QStringLiteral("DejaVu Sans Mono")})
        for (const char* screen : {"480x320", "568x320", "667x375", "736x414"}) {
            SCOPED_TRACE(family.toStdString() + " " + screen);
            QFont font = desktopFont;
            font.setFamily(family);
            QApplication::setFont(font);
            setScreenSize(screen);
            check();
        }
}

void AccountFixture::expectAgreementShowsWhole(QWidget* form, const QString& leadIn)
{
    auto* link = form->findChild<Button*>("xieyiBtn");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->title(), "《Yarro用户协议》");
    // A title rectangle at least as wide as the font's advance of the title means the title is not
    // cut short.
    EXPECT_GE(link->titleRect().width(), QFontMetricsF(link->titleFont()).horizontalAdvance(link->title()));
    EXPECT_TRUE(QRectF(link->rect()).contains(link->titleRect()));
    EXPECT_TRUE(insideAncestors(link));
    Label* before = nullptr;
    // If several labels carry leadIn, the last one found is the one checked.
    for (Label* label : form->findChildren<Label*>())
        if (label->text() == leadIn)
            before = label;
    ASSERT_TRUE(before);
    EXPECT_TRUE(showsWholeText(before));
    EXPECT_LE(before->geometry().left(), link->geometry().left());
}

QStringList AccountFixture::toasts(QWidget* view)
{
    QStringList texts;
    if (!view)
        return texts;
    // Only direct children count, so toasts inside nested widgets are not listed.
    for (Toast* toast : view->findChildren<Toast*>(Qt::FindDirectChildrenOnly))
        texts.append(toast->text());
    return texts;
}

QString AccountFixture::lastToast(QWidget* view)
{
    const QStringList all = toasts(view);
    // An empty QString when no toast is shown.
    return all.isEmpty() ? QString() : all.last();
}
