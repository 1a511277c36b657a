#include "DetailFixture.h"

#include "AccountKeys.h"
#include "DetailPage.h"
#include "FormCode.h"
#include "MediaPlayer.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "Toast.h"
#include "UserDefaults.h"
#include "ViewController.h"
#include "Window.h"

#include <QElapsedTimer>

namespace {

const QString kBase = QStringLiteral("/yarrovideo/1.1.2");

} // namespace

void DetailTest::SetUpTestSuite()
{
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
}

void DetailTest::SetUp()
{
    YarroTest::SetUp();
    setSetting(QStringLiteral("ApiBaseUrl"), peer.url(kBase));
    setNetwork(QStringLiteral("wifi"));
    peer.on(servicePath(QStringLiteral("/savePlayRecords")), Reply::json(QJsonObject{{"status", 0}}));
    root = new ViewController;
    window()->setRootViewController(root);
}

QString DetailTest::servicePath(const QString& path) const
{
    return kBase + path;
}

void DetailTest::answer(const QString& path, const QJsonObject& reply)
{
    peer.on(servicePath(path), Reply::json(reply));
}

void DetailTest::answer(const QString& path, FakePeer::Handler handler)
{
    peer.on(servicePath(path), std::move(handler));
}

QStringList DetailTest::paramTexts(const QString& path) const
{
    QStringList texts;
    for (const RecordedRequest& request : peer.requestsTo(servicePath(path)))
        texts.append(FormCode::decipher(request.body).value_or(QStringLiteral("<not deciphered>")));
    return texts;
}

bool DetailTest::waitForRequestsTo(const QString& path, int count, int timeoutMs)
{
    return waitUntil([&] { return peer.requestsTo(servicePath(path)).size() >= count; }, timeoutMs);
}

bool DetailTest::waitForReply(DetailPage* page, int timeoutMs)
{
    return waitUntil([&] { return page->detailGeneration() > 0 && page->shownGeneration() == page->detailGeneration(); },
                     timeoutMs);
}

void DetailTest::present(DetailPage* page)
{
    root->presentViewController(page, false);
}

void DetailTest::setNetwork(const QString& type)
{
    setSetting(QStringLiteral("NetworkType"), type);
}

void DetailTest::logIn(const QString& userId)
{
    UserDefaults::standard().setBool(AccountKeys::YarroisLogin, true);
    UserDefaults::standard().setString(AccountKeys::userId, userId);
}

QString DetailTest::media(const QString& name)
{
    // The streams are made on first use (ffmpeg takes a while): only tests that play pay for it.
    if (!m_mediaServed && TestMedia::available()) {
        peer.serveFiles(QStringLiteral("/media"), TestMedia::folder());
        m_mediaServed = true;
    }
    return peer.url(QStringLiteral("/media/%1/index.m3u8").arg(name));
}

QStringList DetailTest::toastTexts(QWidget* view)
{
    QStringList texts;
    for (Toast* toast : view->findChildren<Toast*>())
        texts.append(toast->text());
    return texts;
}

bool DetailTest::waitTicking(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        if (!waitUntil(condition, 100))
            advance(1000);
    }
    return true;
}
