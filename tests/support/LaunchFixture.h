#pragma once

#include "AppDelegate.h"
#include "FakePeer.h"
#include "YarroTest.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

// A launch against the fake peer: the video back end and the store lookup point at it, the
// reachability status is fixed to 1 until a test reports another, the root screens are plain
// screens named "home" and "login", and outside addresses are recorded instead of opened.
class LaunchFixture : public YarroTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new delegate and its launch (a previous one is destroyed first, as by a restart). The
    // first screen follows after advance(2000).
    AppDelegate& launch();
    // launch() and the 2 s to the first screen.
    AppDelegate& launchToRoot();
    AppDelegate& delegate() { return *m_delegate; }
    // Destroys the delegate and its window.
    void quit();

    // Runs the event loop until the peer has received count requests to path (at least), then
    // until every answer sent so far has been handled.
    bool waitForRequests(const QString& path, int count = 1);
    // Lets every answer sent so far reach the client and be handled.
    void settle();
    QList<RecordedRequest> requestsTo(const QString& path) const;
    QStringList paths() const;

    static QString apiPath(const QString& path) { return "/yarrovideo/1.1.2" + path; }
    void setLoggedIn(bool loggedIn, const std::optional<QString>& keepCode = std::nullopt);

    FakePeer peer;
    QList<QUrl> opened;  // addresses handed to the outside opener

private:
    std::unique_ptr<AppDelegate> m_delegate;
};
