#pragma once

#include "media/MoviePlayerViewController.h"
#include "web/WebViewDelegate.h"
#include "window/ViewController.h"

#include <QPointer>
#include <QString>

class Button;
class PendulumView;
class WebView;

// A full-screen page for web games, in the platform's default orientations on white. The game
// talks to the program through two addresses under the game call-back address (never fetched):
// "<call-back>/back" closes the page, "<call-back>/play...&&<video>" plays the video address after
// the last "&&" in the movie player. They are obeyed only when the page itself (not one of its
// frames) goes there while it shows a page of the game's own origin, and a video plays only from
// an http or https address. webTpye "game" turns them off. A pendulum shows until the first load
// ends or it is tapped; the close button in the corner always closes the page.
class YROiPhoneWebVC : public ViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit YROiPhoneWebVC(QWidget* parent = nullptr);
    ~YROiPhoneWebVC() override;

    // The game's address, loaded when the page is built; set before presenting.
    void setUrlString(const QString& urlString) { m_urlString = urlString; }
    QString urlString() const { return m_urlString; }
    void setWebTpye(const QString& webTpye) { m_webTpye = webTpye; }
    QString webTpye() const { return m_webTpye; }

    WebView* webView() const { return webViewK; }
    // The movie player last opened by the game, while it exists.
    MoviePlayerViewController* player() const { return m_player; }
    // The loader, while it shows.
    PendulumView* pendulumView() const { return pendulum; }
    Button* closeButton() const { return m_closeButton; }

    // Tap on the loader: it goes.
    void webTapView();
    // Plays address in the movie player over the page.
    void addPlayer(const QString& address);

    bool shouldStartLoadWithRequest(WebView* webView, const WebRequest& request,
                                    WebNavigationType navigationType) override;
    void webViewDidFinishLoad(WebView* webView) override;
    void didFailLoadWithError(WebView* webView, const WebError& error) override;

protected:
    void viewDidLoad() override;

private:
    void initBaseViewUI();
    void removePendulum();
    void movieFinishedCallback();
    // The page shows a page of the game's own origin (that of urlString).
    bool showsGameOrigin() const;

    QString m_urlString;
    QString m_webTpye;
    WebView* webViewK = nullptr;
    Button* m_closeButton = nullptr;
    QPointer<MoviePlayerViewController> m_player;
    QPointer<PendulumView> pendulum;
};
