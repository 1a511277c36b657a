/*
 * Holds the fixed table of the five share places and builds the content that a share to one of
 * them carries. Each share starts from the same image, title, text and link, and the title and
 * text are then reshaped for WeChat moments and Weibo.
 */
#include "ShareTargets.h"

#include "base/Resources.h"

const std::array<ShareTargets::Target, ShareTargets::count>& ShareTargets::all()
{
    // Built once, on the first call. The order here is the order of the buttons and the meaning of
    // every index.
    static const std::array<Target, count> targets{{
        {"wxsession", "userShare_weixin", "微信好友", SocialShare::Target::WeChatSession},
        {"wxtimeline", "userShare_pengyouquan", "朋友圈", SocialShare::Target::WeChatTimeline},
        {"sina", "userShare_weibo", "新浪微博", SocialShare::Target::Weibo},
        {"qq", "userShare_qq", "QQ好友", SocialShare::Target::QQ},
        {"qzone", "userShare_kongjian", "QQ空间", SocialShare::Target::Qzone},
    }};
    return targets;
}

SocialShare::Content ShareTargets::content(int index, const QString& title, const QString& text, const QUrl& link)
{
    SocialShare::Content content;
    content.imagePath = Resources::path(QStringLiteral("images/shareLogo.svg"));
    content.text = text;
    content.title = title;
    // Every share carries its link, Weibo's too, whose text says it as well.
    content.url = link;
    // at() throws std::out_of_range for an index outside 0 to 4, so callers must pass a button's
    // position.
    switch (all().at(size_t(index)).target) {
    case SocialShare::Target::WeChatTimeline:
        content.title = QStringLiteral("%1,%2").arg(title, text);
        break;
    case SocialShare::Target::Weibo:
        content.title.clear();
        content.text = QStringLiteral("%1,%2 点击这里,有惊喜 >> %3").arg(title, text, link.toString());
        break;
    default:
        break;
    }
    return content;
}
