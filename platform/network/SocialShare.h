#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Stand-in for a social-sharing component. The program registers its credentials for the
// messaging services; the component then answers the call-back addresses those services open the
// program with, and carries share requests out. On the desktop there are no messaging apps to
// hand a share to, so a share puts what it carries (title, text and link) on the clipboard, for
// the user to paste wherever the friend is; the response code says whether the clipboard took
// it. Credentials stay in memory; they are never written or logged.
class SocialShare
{
public:
    enum class Service { WeChat, QQ, Weibo };
    enum class Target { WeChatSession, WeChatTimeline, Weibo, QQ, Qzone };
    enum ResponseCode { Success = 200, Failed = 510 };

    struct Account
    {
        QString appId;      // app identifier (app key for Weibo)
        QString appSecret;  // app secret (app key for QQ)
        QString url;        // default link (the redirect address for Weibo)
    };

    struct Content
    {
        QString title;
        QString text;
        QUrl url;           // the link shared; only http and https are shared
        QString imagePath;  // an image shown with the share, may be empty
    };

    // Where shares put their text: the system clipboard unless another is given. A clipboard
    // owned by another program may refuse or change what it is given; a share reads it back.
    class Clipboard
    {
    public:
        virtual ~Clipboard() = default;
        virtual void setText(const QString& text) = 0;
        virtual QString text() const = 0;
    };

    static SocialShare& shared();

    void setAppKey(const QString& appKey);
    QString appKey() const { return m_appKey; }
    void registerService(Service service, const Account& account);
    std::optional<Account> account(Service service) const;

    // The URL schemes the registered services call back with: the WeChat app identifier,
    // "tencent" + the QQ identifier and "QQ" + its eight hex digits, "wb" + the Weibo app key.
    QStringList callbackSchemes() const;
    // True for an address in one of those schemes; anything else is not ours.
    bool handleOpenURL(const QUrl& url) const;

    // Told each time the application became active.
    void applicationDidBecomeActive();
    int becameActiveCount() const { return m_becameActive; }

    // Shares content to target. completion gets the response code on a later turn of the event
    // loop, unless context has been destroyed by then: Success when the service is registered,
    // the link is an http or https address and the clipboard holds clipboardText of the content;
    // Failed otherwise, with the clipboard left as it was.
    void share(Target target, const Content& content, QObject* context,
               std::function<void(int responseCode)> completion);
    // What a share puts on the clipboard: the title, the text and the link, one to a line, each
    // left out when empty or already said by a line before it.
    static QString clipboardText(const Content& content);

    static Service serviceFor(Target target);

    // Shares use clipboard (not owned; it must outlive its use) instead of the system clipboard;
    // null gives the system clipboard back.
    void setClipboard(Clipboard* clipboard);

    // Forgets every registration and any clipboard given (tests).
    void reset();

private:
    SocialShare() = default;
    // The clipboard given, else the system one; null when the program has no GUI.
    Clipboard* clipboard() const;

    QString m_appKey;
    Clipboard* m_clipboard = nullptr;
    QHash<int, Account> m_accounts;
    int m_becameActive = 0;
};
