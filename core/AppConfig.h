#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The program's own settings: the addresses of its peers and its built-in keys, each read from
// the settings file with the value the program ships with as its default.
//
// Every key lives in one table in AppConfig.cpp with its default, and addresses are marked there
// as such: a new setting is a row in that table and a getter here, and a new address is checked
// at start like the others by being marked an address in its row.
class AppConfig
{
public:
    // Video back end: base address (with version segment) every service path is appended to.
    static QString apiBaseUrl();
    // The back end's context path without its version segment (avatar upload).
    static QString apiRootUrl();
    // Parameter cipher key text (8 bytes) and initialisation vector (8 bytes, given in hex).
    static QByteArray desKey();
    static QByteArray desIV();

    // --- live television ---
    // The live-TV portal's user context (guest login) and programme context (play, programme
    // guide, channel list): base addresses every service path is appended to.
    static QString livePortalUserUrl();
    static QString livePortalEpgUrl();
    // The regional live source: base address of its channel and programme pages.
    static QString liveSourceUrl();

    // --- launch, reports, version check and sharing ---
    // The program's own version ("CFBundleShortVersionString"), as reports and the store
    // comparison use it.
    static QString appVersion();
    // The public host whose reachability the launch watches.
    static QString reachabilityHost();
    // The platform store's public lookup of the program's entry (reply `results`[0].`version`).
    static QString storeLookupUrl();
    // The program's page in the platform store, opened by the update alerts.
    static QString storePageUrl();
    // The operator portal page shared as the default link.
    static QString sharePortalUrl();
    // The operator portal's home page the personal centre's shares link to.
    static QString shareLinkUrl();
    // The sharing service's call-back page (Weibo redirect address).
    static QString shareCallbackUrl();
    // The app key of the sharing and the analytics components.
    static QString shareAppKey();
    // Credentials registered with the sharing component.
    static QString weChatAppId();
    static QString weChatAppSecret();
    static QString qqAppId();
    static QString qqAppKey();
    static QString weiboAppKey();
    static QString weiboAppSecret();

    // --- the operator's web portals ---
    // The operator's web portal (special-offer pages under "/ProductTopic.action").
    static QString portalBaseUrl();
    // The start page of the operator's regional web portal.
    static QString regionalPortalUrl();
    // The web portal's other address (its bare domain); its home, "my zone" and login pages are
    // watched like those under portalBaseUrl().
    static QString portalDomainUrl();
    // The address on which game pages call back into the program ("/back" closes the page,
    // "/play...&&<stream address>" plays a video); it is never fetched.
    static QString gameCallbackUrl();

    // --- the settings as a whole ---
    struct Setting
    {
        QString key;
        QString defaultValue;
    };
    // Every setting the getters above read, with its default.
    static QList<Setting> settings();
    // The settings that hold addresses; each must be an http or https address with a host.
    static QStringList addressKeys();

    // A setting that cannot be used as it stands. The message names the key; it never holds
    // the value of a key, secret or address.
    struct Problem
    {
        QString key;
        QString message;
        // The program cannot work with the setting (it stops). Otherwise the value has been
        // replaced by its default, which the message names.
        bool fatal = false;
    };
    // Checks the loaded settings, these and those other classes read themselves (screen size,
    // system version, network type, reachability, reply size limit): values that cannot be read
    // and have a sound default are replaced by it in memory; settings the program cannot work
    // with are fatal.
    static QList<Problem> check();
};
