#pragma once

#include "media/MediaEngineFactory.h"

#include <QObject>

// A bench-only media module: the engine of the build's own media module, reading every remote
// item straight from its server instead of through the program's media proxy, so that a bench
// can run the same client with and without the proxy in front and show the proxy's share.
//
// Loaded in place of the media module by pointing YARRO_MODULES at its folder; the address the
// engine reads instead is YARRO_BENCH_DIRECT_ADDRESS (a bench plays one stream). Never installed,
// never part of the program.
class DirectEngineFactory : public QObject, public MediaEngineFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MediaEngineFactory_iid)
    Q_INTERFACES(MediaEngineFactory)
public:
    // Maps the build's own media module at once, as loading that module maps libmpv.
    DirectEngineFactory();

    std::unique_ptr<MediaEngine> create(const Options& options, Wakeup eventsWaiting,
                                        Wakeup frameWaiting) override;

private:
    MediaEngineFactory* m_engines = nullptr;
};
