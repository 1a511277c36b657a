/*
 * Implements the video back end's services on a StandinServer, each path registered under
 * contextPath. Paths added through route have their form body's "code" field deciphered into a
 * name-value map before the handler runs; paths added through plain get the raw request. Handlers
 * either read the StandinCatalogue or change the in-memory accounts, SMS codes, avatars and
 * suggestions, and answer JSON from ok (status 0) or failed (status 1). A login runs sendMessage,
 * which stores a code for a mobile, then userLogin, which uses the code up and creates the account
 * on first use; later calls find the account by userId. Avatar uploads sit under rootPath, and the
 * stored pictures are served by the web server under "/avatars/".
 */
#include "VideoBackEnd.h"

#include "StandinCatalogue.h"
#include "StandinServer.h"
#include "TripleDES.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// "%25" is undone last, so "%253B" becomes "%3B" and not ";".
QString unescapePairText(QString text)
{
    return text.replace(QLatin1String("%3B"), QLatin1String(";"))
        .replace(QLatin1String("%3D"), QLatin1String("="))
        .replace(QLatin1String("%25"), QLatin1String("%"));
}

// The form decoding of one name or value: "+" is a blank, and every escape is replaced, once.
QString formDecoded(QByteArray part)
{
    // "+" is replaced before the percent escapes, so "a+b%2B" becomes "a b+".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
}

// The first value of the field called name in an "application/x-www-form-urlencoded" body;
// absent when there is none.
std::optional<QString> formValue(const QByteArray& formBody, const QString& name)
{
    // A pair without "=" is a name with an empty value: asking "flag&x=1" for "flag" gives an
    // empty string, while a name that is absent gives nullopt. Names are decoded before they are
    // compared.
    for (const QByteArray& pair : formBody.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (formDecoded(pair.left(equals < 0 ? pair.size() : equals)) == name)
            return equals < 0 ? QString() : formDecoded(pair.mid(equals + 1));
    }
    return std::nullopt;
}

StandinReply ok(QJsonObject fields = {})
{
    // A "message" the caller supplies is kept; "status" is always set to 0.
    fields.insert("status", 0);
    if (!fields.contains("message"))
        fields.insert("message", "成功");
    return StandinReply::json(fields);
}

StandinReply failed(const QString& message)
{
    return StandinReply::json({{"status", 1}, {"message", message}});
}

int intParam(const QMap<QString, QString>& p, const char* name, int fallback)
{
    // A missing or non-numeric value gives fallback, so "size=abc" reads as the default; the value
    // is not range-checked, so 0 or a negative number passes through.
    bool okay = false;
    const int value = p.value(QLatin1String(name)).toInt(&okay);
    return okay ? value : fallback;
}

void tellOnStandardError(const QString& line)
{
    std::fprintf(stderr, "yarro-standin: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

VideoBackEnd::VideoBackEnd(StandinServer& server, StandinServer& web, const StandinCatalogue& catalogue,
                           QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_web(web)
    , m_catalogue(catalogue)
{
    // The lambdas refer to the catalogue, and the server routes hold them, so the catalogue and
    // this object must outlive the servers' use of these routes.
    const StandinCatalogue& c = m_catalogue;
    // --- catalogue ---
    route("/series", [&c](const auto& p) { return StandinReply::json(c.seriesPage(intParam(p, "pageIndex", 1), intParam(p, "size", 27))); });
    route("/varietyVideoServlet", [&c](const auto& p) {
        return StandinReply::json(c.varietyPage(intParam(p, "pageIndex", 1), intParam(p, "size", 27)));
    });
    route("/movie", [&c](const auto& p) {
        return StandinReply::json(c.moviePage(p.value("twoColumnid"), intParam(p, "pageIndex", 1), intParam(p, "size", 14)));
    });
    // The hot-point list always asks hotPage for an empty column id; only hotVideoContentServlet
    // passes the client's columnid.
    route("/hotPointServlet", [&c](const auto&) { return StandinReply::json(c.hotPage(QString())); });
    route("/hotVideoContentServlet", [&c](const auto& p) { return StandinReply::json(c.hotPage(p.value("columnid"))); });
    route("/everyoneWatching", [&c](const auto&) { return StandinReply::json(c.recommendations("everyoneWatching")); });
    route("/likeWatch", [&c](const auto&) { return StandinReply::json(c.recommendations("likeWatch")); });
    // meWatching and gainUserPlayRecords give the same reply.
    route("/meWatching", [this](const auto& p) { return playRecords(p); });
    plain("/initIndex", [&c](const StandinRequest&) { return StandinReply::json(c.initIndex()); });
    route("/seriesView", [&c](const auto& p) { return StandinReply::json(c.seriesView(p.value("contentId"))); });
    route("/movieContentView", [&c](const auto& p) { return StandinReply::json(c.movieContentView(p.value("contentId"))); });
    route("/hotVideoContentViewServlet",
          [&c](const auto& p) { return StandinReply::json(c.hotVideoContentView(p.value("contentId"))); });
    plain("/searchVideo", [&c](const StandinRequest& request) {
        // The keyword is escaped twice on the way and not enciphered.
        const QString once = formField(request.body, QStringLiteral("keywords"));
        // When TripleDES::decodeString cannot decode the field, the text as the form decoding gave
        // it is searched instead.
        return StandinReply::json(c.search(TripleDES::decodeString(once).value_or(once)));
    });
    route("/savePlayRecords", [this](const auto& p) { return savePlayRecord(p); });
    route("/gainUserPlayRecords", [this](const auto& p) { return playRecords(p); });

    // --- accounts ---
    route("/sendMessage", [this](const auto& p) { return sendMessage(p); });
    route("/userLogin", [this](const auto& p) { return userLogin(p); });
    route("/gainUserInfo", [this](const auto& p) { return userInfo(p); });
    plain("/updateUserInfo", [this](const StandinRequest& request) {
        const auto p = parameters(request.body);
        Account* account = p ? accountById(p->value("userId")) : nullptr;
        if (!account)
            return failed("用户不存在");
        // sex comes from the deciphered parameters, but nickName is read as a separate form field
        // beside "code".
        account->sex = p->value("sex");
        account->nickName = formField(request.body, QStringLiteral("nickName"));
        return ok({{"message", "资料已保存"}});
    });
    plain("/userSuggest", [this](const StandinRequest& request) {
        const auto p = parameters(request.body);
        if (!p)
            return failed("参数错误");
        // At maxSuggestions the oldest entry is dropped before the new one is appended, so the
        // list stays oldest first and never holds more than 100.
        if (m_suggestions.size() == maxSuggestions)
            m_suggestions.removeFirst();
        m_suggestions.append({p->value("userId"), formField(request.body, QStringLiteral("suggestContent"))});
        return ok({{"message", "感谢您的反馈"}});
    });
    route("/gainInvitationCode", [this](const auto& p) {
        Account* account = accountById(p.value("userId"));
        if (!account)
            return failed("用户不存在");
        // The code is made once and returned again on later calls until it is cancelled; the
        // bounds always give eight digits.
        if (account->invitationCode.isEmpty())
            account->invitationCode = QString::number(QRandomGenerator::system()->bounded(10000000, 99999999));
        return ok({{"invitationCode", account->invitationCode}});
    });
    route("/cancelInvitationCode", [this](const auto& p) {
        // The reply is success whether or not the user and code match; only an exact match clears
        // the code.
        if (Account* account = accountById(p.value("userId")); account && account->invitationCode == p.value("invitationCode"))
            account->invitationCode.clear();
        return ok();
    });
    route("/checkUser", [this](const auto& p) {
        return m_accounts.contains(p.value("mobile")) ? failed("该号码已注册") : ok();
    });
    route("/register", [this](const auto& p) {
        const QString mobile = p.value("mobile");
        if (m_accounts.contains(mobile))
            return failed("该号码已注册");
        // accountOf creates the account here and gives it the next userId.
        accountOf(mobile).password = p.value("password");
        return ok({{"message", "注册成功"}});
    });
    route("/resetPassword", [this](const auto& p) {
        if (!m_accounts.contains(p.value("mobile")))
            return failed("用户不存在");
        // The containment check above keeps accountOf from creating a new account on a reset.
        accountOf(p.value("mobile")).password = p.value("password");
        return ok({{"message", "密码修改成功"}});
    });
    // Uses rootPath, not contextPath, so the upload path has no version part.
    m_server.on(QLatin1String(rootPath) + QStringLiteral("/backstage/uploadUserLogo"),
                [this](const StandinRequest& request) { return uploadUserLogo(request); });
    m_web.onPrefix(QStringLiteral("/avatars/"), [this](const StandinRequest& request) {
        // sizeof counts the terminating zero, so the offset is 9, the prefix length:
        // "/avatars/10001_a.jpg" looks up "10001_a.jpg".
        const auto avatar = m_avatars.constFind(request.path.mid(int(sizeof("/avatars/")) - 1));
        return avatar == m_avatars.constEnd() ? StandinReply::notFound() : StandinReply::text(*avatar, "image/jpeg");
    });

    // --- launch: reports, version, notices ---
    plain("/yarroAppLoadServlet", [](const StandinRequest&) {
        // The install key, as plain text.
        return StandinReply::text(QByteArray::number(QRandomGenerator::system()->bounded(100000, 999999)));
    });
    // These report services read nothing and always answer success.
    for (const char* path : {"/yarroStartUpServlet", "/timeusedV3", "/yarroUserLoginServlet"})
        plain(QLatin1String(path), [](const StandinRequest&) { return ok(); });
    plain("/yarroServerTimeServlet", [](const StandinRequest&) {
        return ok({{"starttime", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    });
    // versionName matches the version in contextPath.
    plain("/checkVersion", [](const StandinRequest&) {
        return ok({{"versionInfo", QJsonObject{{"iosimposed", 0}, {"versionName", "1.1.2"}, {"versionDesc", ""}}}});
    });
    plain("/messageNotice", [](const StandinRequest&) {
        // A notice that is not imposed: the program shows nothing.
        return ok({{"alertImpose", 0}, {"alertType", 0}, {"alertViewTitle", "公告"},
                   {"alertViewText", "欢迎使用 Yarro 本地演示服务。"}});
    });
}

// The "code" field goes through TripleDES::decodeString, then decryptUseDES with DesKey, and gives
// "name=value;name=value" text; a failure at any step gives nullopt, which route answers with a
// failure reply.
std::optional<QMap<QString, QString>> VideoBackEnd::parameters(const QByteArray& formBody)
{
    const auto code = formValue(formBody, QStringLiteral("code"));
    if (!code)
        return std::nullopt;
    const auto base64 = TripleDES::decodeString(*code);
    const auto text = base64 ? TripleDES::decryptUseDES(*base64, TripleDES::DesKey()) : std::nullopt;
    if (!text)
        return std::nullopt;
    QMap<QString, QString> params;
    // Empty segments are skipped, a segment without "=" is a name with an empty value, and a
    // repeated name keeps the last value: "a=1;b=2%3B3" gives a "1" and b "2;3".
    for (const QString& pair : text->split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        params.insert(unescapePairText(pair.left(equals)), equals < 0 ? QString() : unescapePairText(pair.mid(equals + 1)));
    }
    return params;
}

QString VideoBackEnd::formField(const QByteArray& formBody, const QString& name)
{
    return formValue(formBody, name).value_or(QString());
}

void VideoBackEnd::route(const QString& path, std::function<StandinReply(const QMap<QString, QString>&)> handler)
{
    // A handler added this way never runs without deciphered parameters.
    plain(path, [handler = std::move(handler)](const StandinRequest& request) {
        const auto params = parameters(request.body);
        if (!params)
            return failed("参数错误");
        return handler(*params);
    });
}

void VideoBackEnd::plain(const QString& path, std::function<StandinReply(const StandinRequest&)> handler)
{
    // "/series" is registered as "/yarrovideo/1.1.2/series".
    m_server.on(QLatin1String(contextPath) + path, std::move(handler));
}

VideoBackEnd::Account& VideoBackEnd::accountOf(const QString& mobile)
{
    // operator[] inserts an empty Account for a new mobile; its empty userId marks it as new, so
    // it gets the next id, from 10001, exactly once.
    Account& account = m_accounts[mobile];
    if (account.userId.isEmpty()) {
        account.userId = QString::number(m_nextUserId++);
        account.mobile = mobile;
    }
    return account;
}

VideoBackEnd::Account* VideoBackEnd::accountById(const QString& userId)
{
    for (Account& account : m_accounts) {
        // An empty userId never matches, so a request without one finds no account.
        if (!userId.isEmpty() && account.userId == userId)
            return &account;
    }
    return nullptr;
}

StandinReply VideoBackEnd::sendMessage(const QMap<QString, QString>& p)
{
    const QString mobile = p.value("mobile");
    // Only the length is checked. A new request replaces the mobile's earlier code.
    if (mobile.size() != 11)
        return failed("手机号错误");
    // bounded excludes its upper end, so the code always has six digits.
    const QString code = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
    m_smsCodes.insert(mobile, code);
    tellOnStandardError(QStringLiteral("SMS code for %1: %2").arg(mobile, code));
    QJsonObject reply{{"message", "验证码已发送"}};
    // The registration and password screens compare the code themselves; the login never sees it.
    if (p.value("type") != u"01")
        reply.insert("code", code);
    return ok(reply);
}

StandinReply VideoBackEnd::userLogin(const QMap<QString, QString>& p)
{
    const QString mobile = p.value("mobile");
    const QString code = p.value("code");
    // An invitation-code login accepts any account's current code, yet logs in as the mobile that
    // was sent, creating that account if it is new.
    if (p.value("loginType") == u"invitationCode") {
        bool known = false;
        for (const Account& account : std::as_const(m_accounts))
            known = known || (!code.isEmpty() && account.invitationCode == code);
        if (!known)
            return failed("邀请码无效");
    } else if (code.isEmpty() || m_smsCodes.value(mobile) != code) {
        return failed("验证码错误");
    }
    // The SMS code is used up on every successful login, whichever login type it was.
    m_smsCodes.remove(mobile);
    return ok({{"userId", accountOf(mobile).userId}, {"message", "登录成功"}});
}

StandinReply VideoBackEnd::userInfo(const QMap<QString, QString>& p)
{
    Account* account = accountById(p.value("userId"));
    if (!account)
        return failed("用户不存在");
    return ok({{"userInfo", QJsonObject{{"userId", account->userId},
                                        {"phone", account->mobile},
                                        {"nickName", account->nickName},
                                        {"sex", account->sex},
                                        {"userHeadPhoto", account->headPhoto},
                                        {"expired", 0}}}});
}

StandinReply VideoBackEnd::savePlayRecord(const QMap<QString, QString>& p)
{
    Account* account = accountById(p.value("userId"));
    // A series page records the episode it plays ("s01e3"): the record is the series.
    static const QRegularExpression episode(QStringLiteral("^(.+)e\\d+$"));
    QString cid = p.value("contentId");
    // "s01e3" is not a title but matches, so "s01" is recorded; an id that is itself a title is
    // kept even when it ends in "e" and digits.
    if (const auto match = episode.match(cid); !m_catalogue.find(cid) && match.hasMatch())
        cid = match.captured(1);
    if (!account || !m_catalogue.find(cid))
        return failed("记录失败");
    // Removing before prepending moves a title seen again to the front without a duplicate; the
    // list has no length limit.
    account->playRecords.removeAll(cid);
    account->playRecords.prepend(cid);
    return ok();
}

StandinReply VideoBackEnd::playRecords(const QMap<QString, QString>& p)
{
    QJsonArray records;
    if (const Account* account = accountById(p.value("userId"))) {
        // Ids with no catalogue title are skipped, and an unknown user gets an empty list with
        // success.
        for (const QString& cid : account->playRecords) {
            if (const StandinCatalogue::Title* title = m_catalogue.find(cid))
                records.append(m_catalogue.tuijianRecord(*title));
        }
    }
    return ok({{"videoDatas", records}});
}

StandinReply VideoBackEnd::uploadUserLogo(const StandinRequest& request)
{
    // One part, "userfile": its file name starts with the digits of the user id.
    const qsizetype nameAt = request.body.indexOf("filename=\"");
    // The search starts at the file name, so it finds the blank line that ends that part's
    // headers.
    const qsizetype headEnd = request.body.indexOf("\r\n\r\n", nameAt);
    if (nameAt < 0 || headEnd < 0)
        return failed("上传失败");
    // 10 is the length of `filename="`.
    const qsizetype nameStart = nameAt + 10;
    const QString fileName = QString::fromUtf8(request.body.mid(nameStart, request.body.indexOf('"', nameStart) - nameStart));
    const qsizetype dataStart = headEnd + 4;
    const qsizetype dataEnd = request.body.indexOf("\r\n--", dataStart);
    // The user id is the text before the first "_": "10001_a" gives "10001", and a name without
    // "_" is used whole.
    const QString userDigits = fileName.section(u'_', 0, 0);
    Account* account = accountById(userDigits);
    if (!account || dataEnd < 0 || fileName.contains(u'/'))
        return failed("上传失败");
    const QString stored = fileName + QStringLiteral(".jpg");
    // A second upload under the same name replaces the first, and the picture's address is built
    // from the web server's origin.
    m_avatars.insert(stored, request.body.mid(dataStart, dataEnd - dataStart));
    account->headPhoto = m_web.origin() + QStringLiteral("/avatars/") + stored;
    return ok({{"userHeadLogo", account->headPhoto}, {"message", "头像上传成功"}});
}
