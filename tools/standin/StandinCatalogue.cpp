#include "StandinCatalogue.h"

#include <QStringList>

#include <array>
#include <iterator>

namespace {

// One movie column: the column name its titles are filed under, the id the screen asks for it by,
// the genre text and its ten titles.
struct Genre
{
    const char* column;
    const char* columnId;
    const char* genre;
    std::array<const char*, 10> titles;
};

// The phone home screen's movie columns, by the column ids it asks for and named as it names
// them, each with films of its genre.
const Genre kMovieGenres[] = {
    {"movie1", "20160308145620", "剧情",
     {"归途", "父亲的渡船", "远山来信", "长夜将明", "老街坊", "晚秋时节", "一封家书", "春天的邻居", "灯下的人",
      "河岸人家"}},
    {"movie2", "20160308150922", "动作",
     {"追风行动", "烈焰突围", "孤岛营救", "破晓出击", "暗夜追踪", "雷霆拳手", "极速追击", "铁血边境", "港口风暴",
      "最后一战"}},
    {"movie3", "20160308145801", "搞笑",
     {"我的糊涂老爸", "乌龙大侦探", "开心一家人", "笑料百出", "倒霉蛋的假期", "超级囧事", "大话厨神", "快乐外卖员",
      "爆笑同学会", "保安队长的烦恼"}},
    {"movie4", "20160308150957", "爱情",
     {"遇见你的夏天", "雨中的告白", "星河之约", "初恋来信", "海边的约定", "等你回来", "晚风与你", "心动时刻",
      "一路有你", "再见也是你"}},
    {"movie5", "20160514172838", "惊悚",
     {"午夜来电", "迷雾小镇", "无人之屋", "404号房间", "雪原疑踪", "黑暗中的眼睛", "寂静回廊", "雾中人",
      "失踪的房客", "深夜电梯"}},
};
// The VR list and its column id.
constexpr char kVrColumn[] = "vr";
constexpr char kVrColumnId[] = "20160507164039";
// Each word becomes one VR title, so six VR movies follow the fifty genre movies.
const QStringList kVrWords = {"追风", "暗夜", "星门", "归途", "迷城", "破晓"};

// The order of these names sets the cids s01 onward and v01 onward, and the episode counts.
const QStringList kSeriesNames = {"山海之间", "长街旧事", "云上人家", "南方小城", "星河守望", "青石巷",
                                  "远方来信", "灯火人间", "海风吹过", "北岸往事", "晨光里", "少年行"};
const QStringList kVarietyNames = {"周末歌会", "厨房大冒险", "一起去旅行", "笑声不断", "城市寻味",
                                   "少年舞台", "星期六夜谈", "极限挑战营", "音乐小屋"};
// Six hot clips, h01 to h06; the last is the one kWebClipId names.
const QStringList kHotNames = {"今日快讯", "街头美食", "萌宠日常", "赛场集锦", "科技前沿", "旅行片段"};

// Column ids of the hot clips (tablet home): every column lists the same clips.
constexpr char kWebClipId[] = "h06";

} // namespace

// Cids are numbered per kind with two digits. There are twelve series (s01 to s12), nine variety
// shows (v01 to v09), movies m01 to m56 and hot clips h01 to h06; movies and clips have 0
// episodes.
StandinCatalogue::StandinCatalogue(QString webOrigin)
    : m_web(std::move(webOrigin))
{
    // Series have 6 + i % 7 episodes: s01 has 6, s07 has 12 and s08 is back to 6. Variety shows
    // below use 4 + i % 5, from 4 to 8.
    for (int i = 0; i < kSeriesNames.size(); ++i)
        add({QStringLiteral("s%1").arg(i + 1, 2, 10, QLatin1Char('0')), kSeriesNames[i], "01", "剧情", "series",
             QStringLiteral("《%1》讲述一座小城里几户人家的悲欢离合，温暖而真实。").arg(kSeriesNames[i]), 6 + i % 7});
    for (int i = 0; i < kVarietyNames.size(); ++i)
        add({QStringLiteral("v%1").arg(i + 1, 2, 10, QLatin1Char('0')), kVarietyNames[i], "01", "综艺", "variety",
             QStringLiteral("《%1》每周与你相约，轻松一刻。").arg(kVarietyNames[i]), 4 + i % 5});
    // One counter runs across all genres and then the VR list, so the first VR title is m51 after
    // the 5 × 10 genre titles.
    int n = 0;
    const auto addMovie = [&](const QString& name, const QString& genre, const QString& column) {
        ++n;
        add({QStringLiteral("m%1").arg(n, 2, 10, QLatin1Char('0')), name, "02", genre, column,
             QStringLiteral("一部%1片：%2。").arg(genre, name), 0});
    };
    for (const Genre& genre : kMovieGenres) {
        for (const char* title : genre.titles)
            addMovie(QString::fromUtf8(title), QString::fromUtf8(genre.genre), QString::fromLatin1(genre.column));
    }
    for (const QString& word : kVrWords)
        addMovie(QStringLiteral("全景%1之旅").arg(word), QStringLiteral("全景"), QLatin1String(kVrColumn));
    for (int i = 0; i < kHotNames.size(); ++i)
        add({QStringLiteral("h%1").arg(i + 1, 2, 10, QLatin1Char('0')), kHotNames[i], "03", "热点", "hot",
             QStringLiteral("%1，一分钟看完。").arg(kHotNames[i]), 0});
}

// The index holds positions rather than pointers. A repeated cid would leave the index pointing at
// the later title.
void StandinCatalogue::add(Title title)
{
    m_index.insert(title.cid, m_titles.size());
    m_titles.append(std::move(title));
}

const StandinCatalogue::Title* StandinCatalogue::find(const QString& cid) const
{
    const auto at = m_index.constFind(cid);
    // The returned pointer aims into m_titles, which is filled only in the constructor.
    return at == m_index.constEnd() ? nullptr : &m_titles[*at];
}

QString StandinCatalogue::pictureTitle(const QString& key) const
{
    static const QHash<QString, QString> tiles = {
        {"allNav", "全国"}, {"cctvNav", "央视"}, {"wsNav", "卫视"}, {"localNav", "地方台"},
        {"eventNotice", "赛事"}, {"todayNotice", "今日看啥"}, {"notice", "公告"}};
    // A cid takes precedence over a tile key, and an unknown key falls back to itself.
    if (const Title* title = find(key))
        return title->name;
    return tiles.value(key, key);
}

QString StandinCatalogue::picture(const QString& kind, const QString& key) const
{
    return m_web + QStringLiteral("/art/%1/%2.png").arg(kind, key);
}

QString StandinCatalogue::stream(const QString& name) const
{
    return m_web + QStringLiteral("/media/%1/index.m3u8").arg(name);
}

// Scans every title in catalogue order; an unknown name gives an empty list.
QList<const StandinCatalogue::Title*> StandinCatalogue::column(const QString& name) const
{
    QList<const Title*> titles;
    for (const Title& title : m_titles) {
        if (title.column == name)
            titles.append(&title);
    }
    return titles;
}

QJsonObject StandinCatalogue::listPage(const QList<const Title*>& titles, int pageIndex, int size,
                                       QJsonObject (StandinCatalogue::*record)(const Title&) const) const
{
    QJsonArray datas;
    // Pages count from 1: lower values are read as 1 and a negative size as 0. Page 2 of size 5
    // over twelve series starts at index 5 and gives five records, total 12, currentTotal 5. A
    // page past the end gives no records but still the full total.
    const qsizetype first = qsizetype(std::max(pageIndex, 1) - 1) * std::max(size, 0);
    for (qsizetype i = first; size > 0 && i < titles.size() && i < first + size; ++i)
        datas.append((this->*record)(*titles[i]));
    return {{"status", 0}, {"datas", datas}, {"total", titles.size()}, {"currentTotal", datas.size()}};
}

QJsonObject StandinCatalogue::tvRecord(const Title& title) const
{
    // Series and variety rows, with poster and screenshot pictures named after the title's cid.
    return {{"cid", title.cid}, {"serieName", title.name}, {"imgUrl", picture("poster", title.cid)},
            {"screenShotUrl", picture("shot", title.cid)}};
}

QJsonObject StandinCatalogue::movieRecord(const Title& title) const
{
    // VR titles play the equirectangular stream at both qualities, and other movies get the low
    // and high on-demand renditions.
    const bool vr = title.column == QLatin1String(kVrColumn);
    const QString low = stream(vr ? "vr/equirect" : "vod/low");
    const QString high = stream(vr ? "vr/equirect" : "vod/high");
    return {{"cid", title.cid}, {"contentName", title.name}, {"imgUrl", picture("poster", title.cid)},
            {"playUrl", low}, {"sdPlayUrl", low}, {"hplayUrl", high}, {"superPlayUrl", high}};
}

QJsonObject StandinCatalogue::hotRecord(const Title& title) const
{
    return {{"contentId", title.cid}, {"contentName", title.name}, {"imgUrl", picture("poster", title.cid)},
            {"screenShotUrl", picture("shot", title.cid)}};
}

QJsonObject StandinCatalogue::tuijianRecord(const Title& title) const
{
    // The shape shared by recommendations and search results, the only record carrying description
    // and videoType.
    return {{"cid", title.cid}, {"name", title.name}, {"imgUrl", picture("poster", title.cid)},
            {"description", title.description}, {"videoType", title.videoType}};
}

QJsonObject StandinCatalogue::seriesPage(int pageIndex, int size) const
{
    return listPage(column("series"), pageIndex, size, &StandinCatalogue::tvRecord);
}

QJsonObject StandinCatalogue::varietyPage(int pageIndex, int size) const
{
    return listPage(column("variety"), pageIndex, size, &StandinCatalogue::tvRecord);
}

QJsonObject StandinCatalogue::moviePage(const QString& twoColumnid, int pageIndex, int size) const
{
    // The screen asks for the last genre by any id it does not know.
    QString name = QString::fromLatin1(std::rbegin(kMovieGenres)->column);
    // The VR id is checked first, then a matching genre id sets the column; any other id keeps the
    // last genre.
    if (twoColumnid == QLatin1String(kVrColumnId))
        name = QLatin1String(kVrColumn);
    for (const Genre& genre : kMovieGenres) {
        if (twoColumnid == QLatin1String(genre.columnId))
            name = QString::fromLatin1(genre.column);
    }
    return listPage(column(name), pageIndex, size, &StandinCatalogue::movieRecord);
}

QJsonObject StandinCatalogue::hotPage(const QString&) const
{
    // The argument is ignored, and every request gets all hot clips on one page of up to 100.
    return listPage(column("hot"), 1, 100, &StandinCatalogue::hotRecord);
}

QJsonObject StandinCatalogue::recommendations(const QString& kind) const
{
    // Everyone watches the first series, movies and clips; "guess you like" mixes the others.
    QJsonArray datas;
    // likeWatch takes titles 3 to 5 of each column and any other kind takes titles 0 to 2, so up
    // to nine records come back.
    const qsizetype offset = kind == u"likeWatch" ? 3 : 0;
    for (const QString& name : {QStringLiteral("series"), QStringLiteral("movie1"), QStringLiteral("hot")}) {
        const QList<const Title*> titles = column(name);
        for (qsizetype i = offset; i < offset + 3 && i < titles.size(); ++i)
            datas.append(tuijianRecord(*titles[i]));
    }
    return {{"status", 0}, {"datas", datas}};
}

QJsonObject StandinCatalogue::initIndex() const
{
    // contentId is the first title of movie1, which is m01.
    return {{"status", 0},
            {"allNavImgUrl", picture("tile", "allNav")},
            {"cctvNavImgUrl", picture("tile", "cctvNav")},
            {"wsNavImgUrl", picture("tile", "wsNav")},
            {"localNavImgUrl", picture("tile", "localNav")},
            {"eventNoticeImgUrl", picture("notice", "eventNotice")},
            {"eventNoticeLinkUrl", m_web + QStringLiteral("/pages/event.html")},
            {"todayNoticeImgUrl", picture("notice", "todayNotice")},
            {"contentId", column("movie1").constFirst()->cid}};
}

// Takes up to count titles of the named column in catalogue order, leaving out the title being
// viewed, all in the hot-clip record shape.
QJsonArray StandinCatalogue::strip(const Title& around, const QString& name, int count) const
{
    QJsonArray items;
    for (const Title* title : column(name)) {
        if (title->cid != around.cid && items.size() < count)
            items.append(hotRecord(*title));
    }
    return items;
}

QJsonObject StandinCatalogue::seriesView(const QString& cid) const
{
    const Title* title = find(cid);
    // Type "01" covers variety shows as well as series, so both open here; an unknown cid or any
    // other type gives status 1.
    if (!title || title->videoType != u"01")
        return {{"status", 1}, {"message", "节目不存在"}};
    QJsonArray episodes;
    // Episode cids append "e" and the number, for example s03e2. Every episode plays the same low
    // and high on-demand streams.
    for (int k = 1; k <= title->episodes; ++k) {
        episodes.append(QJsonObject{{"cid", QStringLiteral("%1e%2").arg(title->cid).arg(k)},
                                    {"episodenum", QString::number(k)},
                                    {"epsiodesOrder", QStringLiteral("%1 第%2集").arg(title->name).arg(k)},
                                    {"fluencyUrl", stream("vod/low")},
                                    {"sdPlayUrl", stream("vod/low")},
                                    {"hplayUrl", stream("vod/high")},
                                    {"superPlayUrl", stream("vod/high")}});
    }
    const QJsonObject series{{"contentName", title->name}, {"type", title->genre},
                             {"description", title->description}, {"screenShotUrl", picture("shot", title->cid)},
                             {"imgUrl", picture("poster", title->cid)}};
    return {{"status", 0}, {"seriesData", series}, {"episodes", episodes},
            {"recommendList", strip(*title, title->column, 6)}, {"watchingList", strip(*title, "movie1", 6)}};
}

QJsonObject StandinCatalogue::movieContentView(const QString& cid) const
{
    const Title* title = find(cid);
    if (!title || title->videoType != u"02")
        return {{"status", 1}, {"message", "节目不存在"}};
    // As in movieRecord, VR movies give the equirectangular stream for every quality.
    const bool vr = title->column == QLatin1String(kVrColumn);
    const QString low = stream(vr ? "vr/equirect" : "vod/low");
    const QString high = stream(vr ? "vr/equirect" : "vod/high");
    const QJsonObject movie{{"contentId", title->cid}, {"contentName", title->name}, {"director", "林一"},
                            {"producezon", "内地"}, {"videoType", title->genre}, {"description", title->description},
                            {"imgUrl", picture("shot", title->cid)}, {"videoUrl", low}, {"sdPlayUrl", low},
                            {"hPlayUrl", high}, {"superPlayUrl", high}};
    return {{"status", 0}, {"movieData", movie}, {"roles", QJsonArray{"王小川", "陈晓雨", "李木"}},
            {"recommendList", strip(*title, title->column, 6)}, {"watchingList", strip(*title, "series", 6)}};
}

QJsonObject StandinCatalogue::hotVideoContentView(const QString& cid) const
{
    const Title* title = find(cid);
    if (!title || title->videoType != u"03")
        return {{"status", 1}, {"message", "节目不存在"}};
    // Clip h06 plays a web page instead of a stream, and its format is ".html" rather than
    // ".m3u8".
    const bool web = title->cid == QLatin1String(kWebClipId);
    return {{"status", 0},
            {"typeName", title->genre},
            {"contentName", title->name},
            {"contentId", title->cid},
            {"playUrl", web ? m_web + QStringLiteral("/pages/clip.html") : stream("vod/low")},
            {"format", web ? ".html" : ".m3u8"},
            {"screenshot", picture("shot", title->cid)},
            {"recommendList", strip(*title, "hot", 6)},
            {"watchingList", strip(*title, "series", 6)}};
}

QJsonObject StandinCatalogue::search(const QString& keywords) const
{
    QJsonArray found;
    // Blank or whitespace-only keywords match nothing. Otherwise every title whose name contains
    // them, ignoring case, comes back in catalogue order.
    const QString wanted = keywords.trimmed();
    for (const Title& title : m_titles) {
        if (!wanted.isEmpty() && title.name.contains(wanted, Qt::CaseInsensitive))
            found.append(tuijianRecord(title));
    }
    return {{"status", 0}, {"videoData", found}};
}
