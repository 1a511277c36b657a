/*
 * Keeps the app key and the registered accounts in a process-wide singleton, and works out from
 * them the call-back schemes the program answers to. share asks serviceFor which account must be
 * registered, builds the text with clipboardText, writes it to the clipboard and reads it back,
 * then hands the response code to a later event-loop turn through after. The clipboard is the one
 * given with setClipboard, otherwise a system one made on first use while a GUI application runs.
 * reset returns the singleton to its empty state.
 */
#include "network/SocialShare.h"

#include "time/Timer.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Only made once clipboard() has found a QGuiApplication, so the application clipboard it forwards
// to exists.
class SystemClipboard : public SocialShare::Clipboard
{
public:
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
};

} // namespace

SocialShare& SocialShare::shared()
{
    static SocialShare instance;
    return instance;
}

void SocialShare::setAppKey(const QString& appKey)
{
    m_appKey = appKey;
}

void SocialShare::registerService(Service service, const Account& account)
{
    // Registering the same service again replaces the earlier account.
    m_accounts.insert(int(service), account);
}

std::optional<SocialShare::Account> SocialShare::account(Service service) const
{
    auto it = m_accounts.constFind(int(service));
    if (it == m_accounts.constEnd())
        return std::nullopt;
    return *it;
}

QStringList SocialShare::callbackSchemes() const
{
    QStringList schemes;
    if (auto weChat = account(Service::WeChat); weChat && !weChat->appId.isEmpty())
        schemes << weChat->appId;
    if (auto qq = account(Service::QQ); qq && !qq->appId.isEmpty()) {
        schemes << "tencent" + qq->appId;
        bool ok = false;
        // Only a decimal identifier gets the hex scheme: 255 gives "QQ000000FF"; a number needing
        // more than eight hex digits is not cut.
        const qulonglong number = qq->appId.toULongLong(&ok);
        if (ok)
            schemes << "QQ" + QString("%1").arg(number, 8, 16, QChar('0')).toUpper();
    }
    if (auto weibo = account(Service::Weibo); weibo && !weibo->appId.isEmpty())
        schemes << "wb" + weibo->appId;
    return schemes;
}

bool SocialShare::handleOpenURL(const QUrl& url) const
{
    // Call-back addresses need not be valid URLs beyond their scheme ("wx...://platformId=wechat"
    // has no valid host); the scheme decides.
    if (url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme();
    // The match ignores case, because the list mixes "tencent" and "QQ" prefixes and schemes may
    // arrive in either case.
    for (const QString& own : callbackSchemes())
        if (own.compare(scheme, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void SocialShare::applicationDidBecomeActive()
{
    ++m_becameActive;
}

SocialShare::Service SocialShare::serviceFor(Target target)
{
    // QQ and Qzone fall through to the return after the switch, which also covers any value
    // outside the enum.
    switch (target) {
    case Target::WeChatSession:
    case Target::WeChatTimeline:
        return Service::WeChat;
    case Target::Weibo:
        return Service::Weibo;
    case Target::QQ:
    case Target::Qzone:
        break;
    }
    return Service::QQ;
}

QString SocialShare::clipboardText(const Content& content)
{
    QStringList lines;
    // A line is skipped when it is empty after trimming or an earlier line already contains it: a
    // title "News today" and a text "News" give only "News today".
    const auto add = [&lines](const QString& line) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            return;
        for (const QString& said : lines)
            if (said.contains(trimmed))
                return;
        lines.append(trimmed);
    };
    add(content.title);
    add(content.text);
    if (!content.url.isEmpty())
        add(content.url.toString());
    return lines.join(QLatin1Char('\n'));
}

void SocialShare::share(Target target, const Content& content, QObject* context,
                        std::function<void(int)> completion)
{
    // Stays Failed unless every condition holds, and in that case the clipboard is never written.
    int code = Failed;
    const QString scheme = content.url.scheme().toLower();
    const bool linkUsable = content.url.isValid() && (scheme == "http" || scheme == "https");
    const QString text = clipboardText(content);
    Clipboard* clipboard = this->clipboard();
    // The account only has to exist; none of its fields is used here.
    if (account(serviceFor(target)) && linkUsable && !text.isEmpty() && clipboard) {
        clipboard->setText(text);
        // Delivered only when the clipboard really holds it.
        code = clipboard->text() == text ? Success : Failed;
    }
    if (!completion)
        return;
    // Passed through after instead of being called directly, so completion runs on a later turn
    // even when the share fails at once.
    after(0, context, [completion = std::move(completion), code] { completion(code); });
}

void SocialShare::setClipboard(Clipboard* clipboard)
{
    m_clipboard = clipboard;
}

SocialShare::Clipboard* SocialShare::clipboard() const
{
    if (m_clipboard)
        return m_clipboard;
    // Without a QGuiApplication (a console run) there is no system clipboard, and every share then
    // fails.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    // Made on first use and kept for the life of the process.
    static SystemClipboard system;
    return &system;
}

void SocialShare::reset()
{
    m_clipboard = nullptr;
    m_appKey.clear();
    m_accounts.clear();
    m_becameActive = 0;
}
