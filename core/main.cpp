// The Yarro client's entry point: the application loop with AppDelegate as its delegate.
#include "AccountScreens.h"
#include "AppDelegate.h"
#include "MediaPlayer.h"
#include "Resources.h"
#include "RootScreens.h"
#include "Settings.h"
#include "ViewController.h"
#include "WebView.h"
#include "YROiPhoneMineVC.h"
#include "YROiPhoneNewLoginVC.h"
#include "YROiPhoneRootVC.h"

#include <QApplication>
#include <QUrl>

namespace {
// Addresses given on the command line are call-backs other applications open us with.
QList<QUrl> incomingUrls(const QStringList& arguments)
{
    QList<QUrl> urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--config") {
            ++i;
            continue;
        }
        if (argument.startsWith('-'))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    return urls;
}
}

int main(int argc, char** argv)
{
    WebView::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Yarro");
    Settings::instance().loadFromCommandLine(QApplication::arguments());
    // Local media plays only from the program's own bundle.
    MediaPlayer::setDefaultAllowedFileRoot(Resources::directory());

    RootScreens::homeScreenMaker() = [] { return new YROiPhoneRootVC; };
    RootScreens::loginScreenMaker() = [] { return new YROiPhoneNewLoginVC; };
    AccountScreens::personalCentreMaker() = [] { return new YROiPhoneMineVC; };

    AppDelegate delegate;
    if (!delegate.application())
        return 1;
    for (const QUrl& url : incomingUrls(QApplication::arguments()))
        delegate.applicationOpenURL(url);
    return QApplication::exec();
}
