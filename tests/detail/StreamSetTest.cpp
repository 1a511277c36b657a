/*
 * Checks how StreamSet turns an episode (TVPlayUrlModel) or a movie JSON object into per-quality
 * addresses, and how it picks one of them by network type, by label, or by a label with fallbacks.
 * Each test builds its input with episodeWith or a QJsonObject and runs a table of cases, tagging
 * each failure with SCOPED_TRACE. The label strings and the Quality values are compared both ways,
 * so any change to the label texts must keep them matching.
 */
#include "StreamSet.h"
#include "TVPlayUrlModel.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

using Q = StreamSet::Quality;

// One address per quality, all distinct so the expected value shows which quality was chosen; hi
// uses https to show that https addresses count too.
const QString f = "http://h/f.m3u8", s = "http://h/s.m3u8", hi = "https://h/hi.m3u8", sup = "http://h/super.m3u8";

// Arguments map by quality, not by field name: fluency goes to fluencyUrl, standard to hplayUrl,
// high to sdPlayUrl and super to superPlayUrl.
TVPlayUrlModel episodeWith(std::optional<QString> fluency, std::optional<QString> standard,
                           std::optional<QString> high, std::optional<QString> super)
{
    TVPlayUrlModel e;
    e.fluencyUrl = fluency;
    e.hplayUrl = standard;
    e.sdPlayUrl = high;
    e.superPlayUrl = super;
    return e;
}

TEST(StreamSetTest, TheNetworkTypeOrdersTheQualities)
{
    struct Case
    {
        QString network;
        TVPlayUrlModel episode;
        QString chosen;
    };
    // Each network has its own preferred order: 2G picks fluent, 3G standard, 4G and WIFI high.
    // When the preferred address is missing, empty or not http(s), another one is taken; for
    // example, 3G with no standard picks high. An unknown name such as "not" or "5G", or an
    // episode with no usable address, gives "".
    const QList<Case> cases = {
        {"2G", episodeWith(f, s, hi, sup), f},
        {"3G", episodeWith(f, s, hi, sup), s},
        {"4G", episodeWith(f, s, hi, sup), hi},
        {"WIFI", episodeWith(f, s, hi, sup), hi},
        {"3G", episodeWith(f, std::nullopt, hi, std::nullopt), hi},
        {"2G", episodeWith(std::nullopt, std::nullopt, std::nullopt, sup), sup},
        {"WIFI", episodeWith(f, "", std::nullopt, sup), f},
        {"not", episodeWith(f, s, hi, sup), ""},
        {"5G", episodeWith(f, s, hi, sup), ""},
        {"WIFI", episodeWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt), ""},
        // Addresses that are no http or https address count as missing.
        {"WIFI", episodeWith(f, "rtsp://h/x", "file:///tmp/x.m3u8", sup), f},
        {"WIFI", episodeWith(std::nullopt, "http://", "javascript:x", "/local/path"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.network + " " + c.chosen).toStdString());
        // chooseForNetwork returns an empty string, not an optional, when nothing can be chosen.
        EXPECT_EQ(StreamSet::fromEpisode(c.episode).chooseForNetwork(c.network), c.chosen);
    }
}

TEST(StreamSetTest, MovieKeysLabelsAndTheLabelOfAnAddress)
{
    // Movie keys differ from episode fields (videoUrl for fluent, hPlayUrl for standard). A JSON
    // null and a number are not addresses, so only Fluent and High remain.
    const QJsonObject movie{{"videoUrl", f}, {"hPlayUrl", QJsonValue::Null}, {"sdPlayUrl", hi}, {"superPlayUrl", 12}};
    const StreamSet set = StreamSet::fromMovie(movie);
    EXPECT_EQ(set.qualities(), (QList<Q>{Q::Fluent, Q::High}));
    EXPECT_EQ(set.address(Q::High), hi);
    EXPECT_EQ(set.address(Q::Standard), std::nullopt);
    EXPECT_EQ(set.address(Q::Super), std::nullopt);
    EXPECT_EQ(set.qualityOf(hi), Q::High);
    EXPECT_EQ(set.qualityOf(""), std::nullopt);
    // The current quality's label moves to the front. A quality the set lacks (Super here), or no
    // current quality, leaves the set's own order.
    EXPECT_EQ(set.labelsWithCurrentFirst(Q::High), (QStringList{"高清", "流畅"}));
    EXPECT_EQ(set.labelsWithCurrentFirst(Q::Super), (QStringList{"流畅", "高清"}));
    EXPECT_EQ(set.labelsWithCurrentFirst(std::nullopt), (QStringList{"流畅", "高清"}));

    for (Q q : {Q::Fluent, Q::Standard, Q::High, Q::Super})
        EXPECT_EQ(StreamSet::qualityOfLabel(StreamSet::label(q)), q);
    // Any label that is not one of the four maps to Super.
    EXPECT_EQ(StreamSet::qualityOfLabel("其他"), Q::Super);
}

TEST(StreamSetTest, TheFallbackOrderOfALabel)
{
    struct Case
    {
        TVPlayUrlModel episode;
        QString label;
        QString address;
    };
    // Fallbacks per label: fluent falls back to standard; standard falls back to high, then
    // fluent; high falls back to standard, or to super when it is the only address. Super has no
    // fallback, and an unknown label such as "4K" gives "".
    const QList<Case> cases = {
        {episodeWith(f, s, hi, sup), "流畅", f},
        {episodeWith(std::nullopt, s, hi, sup), "流畅", s},
        {episodeWith(f, std::nullopt, hi, sup), "标清", hi},
        {episodeWith(f, std::nullopt, std::nullopt, sup), "标清", f},
        {episodeWith(f, s, std::nullopt, sup), "高清", s},
        {episodeWith(std::nullopt, std::nullopt, std::nullopt, sup), "高清", sup},
        {episodeWith(f, s, hi, std::nullopt), "超清", ""},
        {episodeWith(f, s, hi, sup), "4K", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.label + " " + c.address).toStdString());
        EXPECT_EQ(StreamSet::fromEpisode(c.episode).addressForLabelWithFallback(c.label), c.address);
    }
}

} // namespace
