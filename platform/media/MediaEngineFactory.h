#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtPlugin>

#include <functional>
#include <memory>

class MediaEngine;

// The root object of the media module: makes engines. Loaded through ModuleLoader as
// ModuleLoader::load<MediaEngineFactory>("media").
class MediaEngineFactory
{
public:
    using Options = QList<QPair<QByteArray, QByteArray>>;
    // Called on one of the engine's threads; only hand over to the owner's thread from it.
    using Wakeup = std::function<void()>;

    virtual ~MediaEngineFactory() = default;

    // An engine started with the libmpv options (set in order before it starts). eventsWaiting
    // runs when events wait for takeEvents, frameWaiting when a frame waits for takeFrame; both
    // are dropped once the engine is destroyed.
    virtual std::unique_ptr<MediaEngine> create(const Options& options, Wakeup eventsWaiting,
                                                Wakeup frameWaiting) = 0;
};

#define MediaEngineFactory_iid "org.yarro.MediaEngineFactory/1"
Q_DECLARE_INTERFACE(MediaEngineFactory, MediaEngineFactory_iid)
