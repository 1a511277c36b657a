/*
 * Builds every engine as an MpvEngine; one whose libmpv failed to start is still returned, with
 * isRunning false.
 */
#include "media/engine/MpvEngineFactory.h"

#include "media/engine/MpvEngine.h"

std::unique_ptr<MediaEngine> MpvEngineFactory::create(const Options& options, Wakeup eventsWaiting,
                                                      Wakeup frameWaiting)
{
    return std::make_unique<MpvEngine>(options, std::move(eventsWaiting), std::move(frameWaiting));
}
