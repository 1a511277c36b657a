#pragma once

#include <QObject>
#include <QtPlugin>

#include <functional>
#include <memory>

// The root object of the sensors module: starts the device's rotation sensor (Qt Sensors). Loaded
// through ModuleLoader as ModuleLoader::load<RotationSensorFactory>("sensors") the first time a
// 360-degree view turns with the device, so a program that never does never maps Qt Sensors.
class RotationSensorFactory
{
public:
    // A reading: the device's rotation in degrees about its x axis (the top tilting towards or
    // away) and its z axis (turning about the vertical while held upright).
    using Reading = std::function<void(double x, double z)>;

    virtual ~RotationSensorFactory() = default;

    // A started rotation sensor that calls reading on the main thread for each new reading until
    // it is deleted; null when the device has none.
    virtual std::unique_ptr<QObject> start(Reading reading) = 0;
};

#define RotationSensorFactory_iid "org.yarro.RotationSensorFactory/1"
Q_DECLARE_INTERFACE(RotationSensorFactory, RotationSensorFactory_iid)
