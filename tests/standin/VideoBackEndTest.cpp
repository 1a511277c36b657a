#include "VideoBackEnd.h"

#include "NetWorkRequest.h"
#include "RequestEnvelope.h"
#include "YarroTest.h"

#include <QMap>

using VideoBackEndTest = YarroTest;

TEST_F(VideoBackEndTest, ParametersAreReadAsTheProgramWritesThem)
{
    // Values with the characters that separate pairs come back as they were written.
    const RequestEnvelope::Fields fields = {{"mobile", "13800138000"}, {"nick", "a;b=c%d"}, {"name", "山海 之间"},
                                            {"empty", ""}};
    const auto wire = RequestEnvelope::wireBody(RequestEnvelope::paramText(fields), {{"nickName", "小 明"}},
                                                {{"suggestContent", "好;看=%"}});
    ASSERT_TRUE(wire.has_value());
    const auto params = VideoBackEnd::parameters(*wire);
    ASSERT_TRUE(params.has_value());
    QMap<QString, QString> expected;
    for (const auto& [name, value] : fields)
        expected.insert(name, value);
    EXPECT_EQ(*params, expected);
    // A clear field is read as the back end stores it: still escaped once; a form field as given.
    EXPECT_EQ(VideoBackEnd::formField(*wire, "nickName"), "%E5%B0%8F%20%E6%98%8E");
    EXPECT_EQ(VideoBackEnd::formField(*wire, "suggestContent"), "好;看=%");
    EXPECT_EQ(VideoBackEnd::formField(*wire, "absent"), "");
    // The form decoding reads "+" as a blank, as a form body means it.
    EXPECT_EQ(VideoBackEnd::formField("a=1&suggestContent=x+y%2Bz", "suggestContent"), "x y+z");

    // A body without a code, or with one enciphered under another key, has no parameters.
    EXPECT_FALSE(VideoBackEnd::parameters("platform=ios").has_value());
    EXPECT_FALSE(VideoBackEnd::parameters("platform=ios&code=bm90LWNpcGhlcg%3D%3D").has_value());
    setSetting("DesKey", "otherkey");
    const auto foreign = RequestEnvelope::body("mobile=1");
    setSetting("DesKey", "k3vt9qzm");
    ASSERT_TRUE(foreign.has_value());
    EXPECT_FALSE(VideoBackEnd::parameters(NetWorkRequest::escapeUrlText(*foreign).toUtf8()).has_value());
}
