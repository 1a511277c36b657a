/*
 * Wraps each engine that the build's own media module makes in a DirectEngine. The module is
 * loaded once, in the constructor; when that fails, the reason goes to standard error and every
 * create returns null.
 */
#include "DirectEngineFactory.h"

#include "DirectEngine.h"

#include <QPluginLoader>

#include <cstdio>

DirectEngineFactory::DirectEngineFactory()
{
    // The build's own media module, which makes the engines this one wraps.
    QPluginLoader loader(QStringLiteral(YARRO_BENCH_MODULES "/libyarro_media.so"));
    m_engines = qobject_cast<MediaEngineFactory*>(loader.instance());
    if (!m_engines)
        std::fprintf(stderr, "direct engine: no media module: %s\n", qPrintable(loader.errorString()));
}

std::unique_ptr<MediaEngine> DirectEngineFactory::create(const Options& options, Wakeup eventsWaiting,
                                                         Wakeup frameWaiting)
{
    if (!m_engines)
        return nullptr;
    std::unique_ptr<MediaEngine> engine = m_engines->create(options, std::move(eventsWaiting), std::move(frameWaiting));
    if (!engine)
        return nullptr;
    // Read at each create: an unset variable gives an empty address, so the engine then passes
    // everything through.
    return std::make_unique<DirectEngine>(std::move(engine), qEnvironmentVariable("YARRO_BENCH_DIRECT_ADDRESS"));
}
