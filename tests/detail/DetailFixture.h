#pragma once

#include "FakePeer.h"
#include "YarroTest.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

class DetailPage;
class TableView;
class ViewController;
class WatchingStrip;

// Tests of the detail pages: a root screen in the window that presents the page, the loopback
// peer standing in for the video back end (its requests deciphered as the back end reads them)
// and serving the test streams under /media, and the network type forced by the settings.
class DetailTest : public YarroTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The back end's address for a service path ("/seriesView").
    QString servicePath(const QString& path) const;
    // Answers every request to a service path with reply.
    void answer(const QString& path, const QJsonObject& reply);
    void answer(const QString& path, FakePeer::Handler handler);

    // The parameter texts of the requests to a service path, deciphered, in order.
    QStringList paramTexts(const QString& path) const;
    // The play records sent so far, deciphered.
    QStringList playRecords() const { return paramTexts(QStringLiteral("/savePlayRecords")); }
    // Waits (real time) until count requests went to path.
    bool waitForRequestsTo(const QString& path, int count, int timeoutMs = 10000);
    // Waits until the page's newest detail request has been answered and applied.
    bool waitForReply(DetailPage* page, int timeoutMs = 10000);

    // Presents page over the root screen without animation.
    void present(DetailPage* page);
    // A new window with a phone screen of that size ("667x375"), a new root screen in it.
    void useScreen(const QString& size);
    // Forces the network type: "wifi", "4g", "3g", "2g", "none".
    void setNetwork(const QString& type);
    void logIn(const QString& userId);

    // Replies a broken back end could send: JSON of another shape, the keys the pages read
    // holding values of the wrong kind, lists of things that are no records, and addresses that
    // are not to be played.
    static QList<QByteArray> malformedReplies();
    // Opens a page (made by open) while each kind of failed request answers path (no answer, a
    // server error, a connection closed early, an error page, JSON that is no object): each time
    // the page tells the network failure, in a toast and on the poster instead of the play button,
    // nothing plays and back takes the page away; no play record is ever sent.
    void checkFailedRequests(const QString& path, const std::function<DetailPage*()>& open);
    // Opens a page (made by open) against each malformed reply to path, draws it whole and presses
    // play: each time failureText shows and nothing plays, and back takes the page and its player
    // away; no play record is ever sent.
    void checkMalformedReplies(const QString& path, const std::function<DetailPage*()>& open,
                               const QString& failureText);

    // A stream address on the peer: the test streams ("vod", "silent", "live").
    QString media(const QString& name);
    // The texts of the toasts showing over a widget.
    static QStringList toastTexts(QWidget* view);
    // Waits (real time, the manual clock ticking a second every 100 ms) for condition.
    bool waitTicking(const std::function<bool()>& condition, int timeoutMs = 60000);

    // Waits (real time) until the page's player has drawn a frame and stands at least seconds
    // into its item. The manual clock stands meanwhile, so the player view's tick neither moves
    // on to another episode nor ends the list.
    bool playsUntil(DetailPage* page, double seconds);
    // Runs action, then waits for the next item of the page's player to be ready: where it
    // stands then, in seconds (nothing when no item became ready).
    std::optional<double> startOfNextItem(DetailPage* page, const std::function<void()>& action);
    // Back while the page plays: the player stops at once (no rate, no tick, the play button
    // unselected) and stands still while the page slides away; then the page and its player go.
    void checkBackWhilePlayingStopsThePlayer(DetailPage* page);

    // The page's right column scrolls as one: its table (no rows, a header and the strip as its
    // footer) has nothing to scroll by itself, so the wheel and a drag over it move the column;
    // the strip takes no plain wheel; the column is not past its end; and scrolled to its end
    // (where it is left), the column shows the strip whole, its first poster and caption cut
    // by no view around them.
    static void expectRightColumnScrollsAsOne(DetailPage* page, TableView* table, WatchingStrip* strip);

    FakePeer peer;
    ViewController* root = nullptr;

private:
    bool m_mediaServed = false;
};
