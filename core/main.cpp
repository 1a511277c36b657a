// The Yarro client's entry point: the application loop with AppDelegate as its delegate.
#include "AccountScreens.h"
#include "AppDelegate.h"
#include "MediaPlayer.h"
#include "Resources.h"
#include "RootScreens.h"
#include "Settings.h"
#include "ViewController.h"
#include "YROiPhoneMineVC.h"
#include "YROiPhoneNewLoginVC.h"

#include <QApplication>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// A plain screen standing in for one that is not part of the program yet.
ViewController* placeholderScreen(const QString& name, const QString& text)
{
    auto* screen = new ViewController;
    screen->setObjectName(name);
    screen->setAttribute(Qt::WA_StyledBackground, true);
    screen->setStyleSheet(QString("#%1 { background: rgb(39, 37, 54); } QLabel { color: white; font-size: 24px; }")
                              .arg(name));
    auto* layout = new QVBoxLayout(screen);
    auto* label = new QLabel(text, screen);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return screen;
}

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
    QApplication app(argc, argv);
    QApplication::setApplicationName("Yarro");
    Settings::instance().loadFromCommandLine(QApplication::arguments());
    // Local media plays only from the program's own bundle.
    MediaPlayer::setDefaultAllowedFileRoot(Resources::directory());

    RootScreens::homeScreenMaker() = [] { return placeholderScreen("YROiPhoneRootVC", "Yarro 首页"); };
    RootScreens::loginScreenMaker() = [] { return new YROiPhoneNewLoginVC; };
    AccountScreens::personalCentreMaker() = [] { return new YROiPhoneMineVC; };

    AppDelegate delegate;
    if (!delegate.application())
        return 1;
    for (const QUrl& url : incomingUrls(QApplication::arguments()))
        delegate.applicationOpenURL(url);
    return QApplication::exec();
}
