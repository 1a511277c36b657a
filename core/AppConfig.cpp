/*
 * Serves every program setting from one table of keys and defaults, and checks the loaded
 * settings. Each getter looks its key up in the table and reads the loaded settings with that
 * row's default. settings() and addressKeys() come from the same table. check() first reports
 * fatal problems with the cipher key, the vector and the addresses. It then checks the settings
 * other classes read, removing or overwriting bad values in memory so that their readers fall back
 * to a default.
 */
#include "AppConfig.h"

#include "NetWorkRequest.h"
#include "base/Settings.h"
#include "network/HostReachability.h"
#include "network/NetworkState.h"
#include "network/RemoteImageLoader.h"
#include "window/Screen.h"

#include <QRegularExpression>
#include <QUrl>

#include <cstdlib>

namespace {
// Address rows are the ones addressKeys() returns and check() requires to be web addresses; Text
// rows are not checked by form.
enum class Kind { Text, Address };

struct Row
{
    // The settings-file key; row() matches it by exact byte comparison.
    const char* key;
    const char* defaultValue;
    Kind kind;
};

// Every setting of the program, in the order yarro.conf.example lists them.
constexpr Row rows[] = {
    {"ApiBaseUrl", "http://127.0.0.1:8090/yarrovideo/1.1.2", Kind::Address},
    {"ApiRootUrl", "http://127.0.0.1:8090/yarrovideo", Kind::Address},
    {"DesKey", "k3vt9qzm", Kind::Text},
    {"DesIV", "3a9c51e706bd42f8", Kind::Text},
    {"LivePortalUserUrl", "http://127.0.0.1:8080/UPORTAL", Kind::Address},
    {"LivePortalEpgUrl", "http://127.0.0.1:8080/EPGPORTAL", Kind::Address},
    {"LiveSourceUrl", "http://127.0.0.1", Kind::Address},
    {"AppVersion", "1.1.2", Kind::Text},
    {"ReachabilityHost", "127.0.0.1", Kind::Text},
    {"StoreLookupUrl", "http://127.0.0.1/lookup?id=5839274016", Kind::Address},
    {"StorePageUrl", "https://127.0.0.1/us/app/id5839274016", Kind::Address},
    {"SharePortalUrl", "http://127.0.0.1/Index.action", Kind::Address},
    {"ShareLinkUrl", "http://127.0.0.1/shtml/index.jsp", Kind::Address},
    {"ShareCallbackUrl", "http://127.0.0.1/sina2/callback", Kind::Address},
    {"ShareAppKey", "e82e6ace006063d90a829bfc", Kind::Text},
    {"WeChatAppId", "wx5e1a7b9c04d2f36e", Kind::Text},
    {"WeChatAppSecret", "7c4669f56310baa55e888da5685b6bf1", Kind::Text},
    {"QQAppId", "3948170526", Kind::Text},
    {"QQAppKey", "Hn0XkNm7RaQ7xRaL", Kind::Text},
    {"WeiboAppKey", "5067312894", Kind::Text},
    {"WeiboAppSecret", "d238a2ad3d890b1a5d6b1b02e9160d45", Kind::Text},
    {"PortalBaseUrl", "http://127.0.0.1", Kind::Address},
    {"RegionalPortalUrl", "http://127.0.0.1:8081/", Kind::Address},
    {"PortalDomainUrl", "http://localhost", Kind::Address},
    {"GameCallbackUrl", "http://yarro-app.invalid", Kind::Address},
};

// Linear search in table order; the first row with this exact key wins, so a duplicate key would
// shadow the later row.
const Row& row(const char* key)
{
    for (const Row& r : rows) {
        if (qstrcmp(r.key, key) == 0)
            return r;
    }
    // A getter whose key has no row is a mistake in this file.
    qFatal("AppConfig: no setting %s", key);
    // Ends the function, which has no row to return, should control ever pass qFatal.
    std::abort();
}

// row() runs on every call, so a getter without a row fails on its first use, not at start.
QString setting(const char* key)
{
    return Settings::instance().value(QString::fromLatin1(key), QString::fromLatin1(row(key).defaultValue));
}

bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// For example, 375 by 667 gives "375x667"; arg of a double uses its shortest form, so 414.0 prints
// as "414".
QString sizeText(const QSizeF& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The value of a setting the platform reads, when the file gives one.
QString givenValue(const QString& key)
{
    // Trimmed, so a value of only spaces counts as not given and is left alone below.
    return Settings::instance().value(key).trimmed();
}

// The settings other classes read themselves, each with the default it falls back to.
void checkReadSettings(QList<AppConfig::Problem>& problems)
{
    Settings& settings = Settings::instance();

    const QString limit = givenValue(QStringLiteral("MaxReplyBytes"));
    bool isNumber = false;
    // toLongLong runs before isNumber is read: "abc", "-5", "0" and an overflowing
    // "99999999999999999999" all yield 0 or less and fail. A removed value lets the reader's own
    // default apply, which the message names.
    if (!limit.isEmpty() && (limit.toLongLong(&isNumber) <= 0 || !isNumber)) {
        settings.remove(QStringLiteral("MaxReplyBytes"));
        problems.append({QStringLiteral("MaxReplyBytes"),
                         QStringLiteral("MaxReplyBytes \"%1\" is not a positive number of bytes; using %2.")
                             .arg(limit)
                             .arg(NetWorkRequest::replyBodyLimit())});
    }

    const QString deadline = givenValue(QStringLiteral("RequestDeadlineSeconds"));
    // isNumber is reused here, which holds because each test sets it before reading it.
    if (!deadline.isEmpty() && (deadline.toLongLong(&isNumber) <= 0 || !isNumber)) {
        settings.remove(QStringLiteral("RequestDeadlineSeconds"));
        problems.append({QStringLiteral("RequestDeadlineSeconds"),
                         QStringLiteral("RequestDeadlineSeconds \"%1\" is not a positive number of seconds; using %2.")
                             .arg(deadline)
                             .arg(NetWorkRequest::DefaultDeadlineSeconds)});
    }

    const QString cache = givenValue(QStringLiteral("ImageCacheMegabytes"));
    // The same rule as above, here applied to megabytes; the message names the image loader's
    // default.
    if (!cache.isEmpty() && (cache.toLongLong(&isNumber) <= 0 || !isNumber)) {
        settings.remove(QStringLiteral("ImageCacheMegabytes"));
        problems.append({QStringLiteral("ImageCacheMegabytes"),
                         QStringLiteral("ImageCacheMegabytes \"%1\" is not a positive number of megabytes; using %2.")
                             .arg(cache)
                             .arg(RemoteImageLoader::defaultDiskCacheMegabytes)});
    }

    const QString size = givenValue(QStringLiteral("ScreenSize"));
    // A screen size is overwritten rather than removed: text that does not parse, or a size not in
    // the supported list, is replaced by the default size's text. The message lists every
    // supported size.
    if (!size.isEmpty()) {
        const auto parsed = Screen::parseSize(size);
        if (!parsed || !Screen::supportedSizes().contains(*parsed)) {
            QStringList names;
            for (const QSizeF& s : Screen::supportedSizes())
                names << sizeText(s);
            const QString fallback = sizeText(Screen::defaultSize());
            settings.set(QStringLiteral("ScreenSize"), fallback);
            problems.append({QStringLiteral("ScreenSize"),
                             QStringLiteral("ScreenSize \"%1\" is not one of %2; using %3.")
                                 .arg(size, names.join(QStringLiteral(", ")), fallback)});
        }
    }

    const QString version = givenValue(QStringLiteral("SystemVersion"));
    // Removed when the leading number is zero or less, for example "beta". The message names the
    // system version used instead.
    if (!version.isEmpty() && Screen::leadingNumber(version) <= 0) {
        settings.remove(QStringLiteral("SystemVersion"));
        problems.append({QStringLiteral("SystemVersion"),
                         QStringLiteral("SystemVersion \"%1\" does not start with a version number; using %2.")
                             .arg(version, Screen::systemVersion())});
    }

    const QString type = givenValue(QStringLiteral("NetworkType"));
    // An unknown name is removed, so the network type is detected instead of forced.
    if (!type.isEmpty() && !NetworkState::fromName(type)) {
        settings.remove(QStringLiteral("NetworkType"));
        problems.append({QStringLiteral("NetworkType"),
                         QStringLiteral("NetworkType \"%1\" is not one of none, wifi, ethernet, cellular, 2g, 3g, 4g; "
                                        "detecting the network type instead.")
                             .arg(type)});
    }

    const QString& statusKey = HostReachability::forcedStatusSetting;
    const QString status = givenValue(statusKey);
    // The key name comes from HostReachability; a negative forcedStatus() marks a given value as
    // unreadable.
    if (!status.isEmpty() && HostReachability::forcedStatus() < 0) {
        settings.remove(statusKey);
        problems.append({statusKey, QStringLiteral("%1 \"%2\" is not 0, 1 or 2; detecting reachability instead.")
                                        .arg(statusKey, status)});
    }
}
}

// Nothing is cached: each getter reads through setting(), so a value changed in Settings is seen
// on the next call.
QString AppConfig::apiBaseUrl() { return setting("ApiBaseUrl"); }
QString AppConfig::apiRootUrl() { return setting("ApiRootUrl"); }
// The key bytes are the UTF-8 of the text, so a non-ASCII character counts as several of the 8
// bytes check() requires.
QByteArray AppConfig::desKey() { return setting("DesKey").toUtf8(); }
// The vector is given as hex text, so 16 digits give 8 bytes. fromHex skips characters that are
// not hex, so check() tests the text itself.
QByteArray AppConfig::desIV() { return QByteArray::fromHex(setting("DesIV").toLatin1()); }
QString AppConfig::livePortalUserUrl() { return setting("LivePortalUserUrl"); }
QString AppConfig::livePortalEpgUrl() { return setting("LivePortalEpgUrl"); }
QString AppConfig::liveSourceUrl() { return setting("LiveSourceUrl"); }
QString AppConfig::appVersion() { return setting("AppVersion"); }
QString AppConfig::reachabilityHost() { return setting("ReachabilityHost"); }
QString AppConfig::storeLookupUrl() { return setting("StoreLookupUrl"); }
QString AppConfig::storePageUrl() { return setting("StorePageUrl"); }
QString AppConfig::sharePortalUrl() { return setting("SharePortalUrl"); }
QString AppConfig::shareLinkUrl() { return setting("ShareLinkUrl"); }
QString AppConfig::shareCallbackUrl() { return setting("ShareCallbackUrl"); }
QString AppConfig::shareAppKey() { return setting("ShareAppKey"); }
QString AppConfig::weChatAppId() { return setting("WeChatAppId"); }
QString AppConfig::weChatAppSecret() { return setting("WeChatAppSecret"); }
QString AppConfig::qqAppId() { return setting("QQAppId"); }
QString AppConfig::qqAppKey() { return setting("QQAppKey"); }
QString AppConfig::weiboAppKey() { return setting("WeiboAppKey"); }
QString AppConfig::weiboAppSecret() { return setting("WeiboAppSecret"); }

QString AppConfig::portalBaseUrl() { return setting("PortalBaseUrl"); }
QString AppConfig::regionalPortalUrl() { return setting("RegionalPortalUrl"); }
QString AppConfig::portalDomainUrl() { return setting("PortalDomainUrl"); }
QString AppConfig::gameCallbackUrl() { return setting("GameCallbackUrl"); }

// Rows in table order with their defaults, not the values currently loaded.
QList<AppConfig::Setting> AppConfig::settings()
{
    QList<Setting> list;
    for (const Row& r : rows)
        list.append({QString::fromLatin1(r.key), QString::fromLatin1(r.defaultValue)});
    return list;
}

// Keeps table order and takes only rows marked Address.
QStringList AppConfig::addressKeys()
{
    QStringList keys;
    for (const Row& r : rows) {
        if (r.kind == Kind::Address)
            keys << QString::fromLatin1(r.key);
    }
    return keys;
}

QList<AppConfig::Problem> AppConfig::check()
{
    QList<Problem> problems;
    // The cipher's key and vector are secrets: the messages say what is wrong, never the value.
    if (desKey().size() != 8)
        problems.append({QStringLiteral("DesKey"), QStringLiteral("DesKey must be 8 bytes long."), true});
    // Anchored, so the text must be exactly 16 hex digits with no spaces. The expression is built
    // once and kept across calls.
    static const QRegularExpression hex16(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    if (!hex16.match(setting("DesIV")).hasMatch())
        problems.append({QStringLiteral("DesIV"), QStringLiteral("DesIV must be 16 hexadecimal digits."), true});
    for (const QString& key : addressKeys()) {
        // Each address is read through setting(), so only a loaded value that is not a web address
        // is fatal. The key round-trips through Latin-1 unchanged because the table's keys are
        // ASCII.
        if (!isWebAddress(setting(key.toLatin1().constData())))
            problems.append({key, QStringLiteral("%1 must be an http or https address with a host.").arg(key), true});
    }
    // The read settings are still checked and repaired when a fatal problem has been found; their
    // problems follow the fatal ones in the list.
    checkReadSettings(problems);
    return problems;
}
