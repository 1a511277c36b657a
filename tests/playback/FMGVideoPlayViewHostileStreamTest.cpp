// The player view playing from servers that make its engine read without end: the page shows the
// failure, not "loading" for good, and nothing more is fetched for the item.
#include "PlayerFixture.h"

#include "HostileStreams.h"
#include "TestWait.h"
#include "views/ImageView.h"
#include "views/Label.h"

namespace {

class FMGVideoPlayViewHostileStreamTest : public PlayerTest, public ::testing::WithParamInterface<HostileStream>
{
};

TEST_P(FMGVideoPlayViewHostileStreamTest, ShowsTheFailureAndFetchesNothingMore)
{
    startPlaying(peer.url(GetParam().serve(peer)));
    EXPECT_TRUE(view->animationImg()->isAnimating());
    ASSERT_NO_FATAL_FAILURE(expectFailureShown());

    // What the engine had under way when it heard of the failure may still come in first.
    waitUntil([] { return false; }, 1000);
    const qsizetype requests = peer.requests().size();
    waitUntil([] { return false; }, 2000);
    EXPECT_EQ(peer.requests().size(), requests);
    EXPECT_TRUE(view->isShowingFailure());
}

INSTANTIATE_TEST_SUITE_P(Servers, FMGVideoPlayViewHostileStreamTest, ::testing::ValuesIn(HostileStream::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
