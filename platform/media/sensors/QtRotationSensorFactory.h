#pragma once

#include "media/RotationSensorFactory.h"

#include <QObject>

// The sensors module's root object: Qt Sensors' rotation sensor.
class QtRotationSensorFactory : public QObject, public RotationSensorFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RotationSensorFactory_iid)
    Q_INTERFACES(RotationSensorFactory)
public:
    std::unique_ptr<QObject> start(Reading reading) override;
};
