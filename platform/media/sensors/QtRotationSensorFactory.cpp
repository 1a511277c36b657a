/*
 * Starts Qt's rotation sensor and passes each new reading's x and z angles to the given callback.
 */
#include "media/sensors/QtRotationSensorFactory.h"

#include <QRotationSensor>

std::unique_ptr<QObject> QtRotationSensorFactory::start(Reading reading)
{
    auto sensor = std::make_unique<QRotationSensor>();
    // No backend, or a failed start, yields null.
    if (!sensor->connectToBackend() || !sensor->start())
        return nullptr;
    QRotationSensor* source = sensor.get();
    QObject::connect(source, &QRotationSensor::readingChanged, source, [source, reading = std::move(reading)] {
        if (const QRotationReading* now = source->reading())
            reading(now->x(), now->z());
    });
    return sensor;
}
