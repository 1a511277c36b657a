/*
 * Registers the factory as a Qt plugin implementing MediaEngineFactory; create hands each new
 * engine to the caller, who owns it.
 */
#pragma once

#include "media/MediaEngineFactory.h"

#include <QObject>

// The media module's root object: makes MpvEngines.
class MpvEngineFactory : public QObject, public MediaEngineFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MediaEngineFactory_iid)
    Q_INTERFACES(MediaEngineFactory)
public:
    std::unique_ptr<MediaEngine> create(const Options& options, Wakeup eventsWaiting,
                                        Wakeup frameWaiting) override;
};
