#pragma once

#include "network/SocialShare.h"

#include <QString>
#include <QUrl>

#include <array>

// The five places the personal centre shares to, in the order of their buttons, and what each
// share carries: the link, the title and the text, arranged as each place takes them.
class ShareTargets
{
public:
    struct Target
    {
        const char* identifier;  // "wxsession", "wxtimeline", "sina", "qq", "qzone"
        const char* image;       // the button's image
        const char* caption;     // the text under the button
        SocialShare::Target target;
    };
    static constexpr int count = 5;
    static const std::array<Target, count>& all();

    // What the share of title and text with link carries to target index: WeChat moments shows
    // "title,text" as its title; Weibo takes no title and carries the text, a pointer and the link
    // in one text; the others take the title and the text as they are. Every share has the link.
    static SocialShare::Content content(int index, const QString& title, const QString& text, const QUrl& link);

    // The invitation code's share.
    static QString codeTitle(const QString& code) { return QStringLiteral("邀请码：%1").arg(code); }
    static QString codeText() { return QStringLiteral("输入您的手机号码和邀请码即可登录，Yarro不仅更快！"); }
    // Told when a share has gone to the clipboard, and when it could not.
    static QString deliveredMessage() { return QStringLiteral("分享内容已复制，粘贴发给好友即可"); }
    static QString failedMessage() { return QStringLiteral("分享失败"); }
    // The application's share.
    static QString appTitle() { return QStringLiteral("Yarro 不仅更快"); }
    static QString appText()
    {
        return QStringLiteral("(全免费看视频)安装KestalFerovaYarro，可以免流量，无广告看100套高清视频");
    }
};
