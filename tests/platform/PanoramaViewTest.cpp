#include "ModuleLoader.h"
#include "PanoramaView.h"

#include "MappedLibraries.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QRotationSensor>
#include <QSensorBackend>
#include <QSensorManager>

namespace {

// Stands in for the device's rotation sensor: each turn() is a new reading.
class FakeRotationBackend : public QSensorBackend
{
public:
    explicit FakeRotationBackend(QSensor* sensor)
        : QSensorBackend(sensor)
        , m_reading(setReading<QRotationReading>(nullptr))
    {
        addDataRate(1, 100);
    }
    ~FakeRotationBackend() override { stop(); }

    void start() override { running = this; }
    void stop() override
    {
        if (running == this)
            running = nullptr;
    }
    void turn(double x, double z)
    {
        m_reading->setFromEuler(x, 0, z);
        m_reading->setTimestamp(++m_time);
        newReadingAvailable();
    }

    static inline FakeRotationBackend* running = nullptr;

private:
    QRotationReading* m_reading;
    quint64 m_time = 0;
};

class FakeRotationFactory : public QSensorBackendFactory
{
public:
    QSensorBackend* createBackend(QSensor* sensor) override { return new FakeRotationBackend(sensor); }
};

} // namespace

TEST(PanoramaViewTest, TheMotionModeFollowsTheDevicesTurnsThroughTheSensorsModule)
{
    static FakeRotationFactory factory;
    if (!QSensorManager::isBackendRegistered(QRotationSensor::sensorType, "fake")) {
        QSensorManager::registerBackend(QRotationSensor::sensorType, "fake", &factory);
        QSensorManager::setDefaultBackend(QRotationSensor::sensorType, "fake");
    }
    const bool loadedBefore = ModuleLoader::isLoaded("sensors");
    PanoramaView view;
    view.setLook(20, 0);
    if (!loadedBefore) {
        EXPECT_FALSE(libraryMapped("libyarro_sensors.so")) << "mapped before any view turned with the device";
    }

    view.setInteractiveMode(1);
    ASSERT_TRUE(view.isUsingMotion());
    EXPECT_TRUE(libraryMapped("libyarro_sensors.so"));
    ASSERT_NE(FakeRotationBackend::running, nullptr);

    // The first reading is where the device points; the view moves by the turns that follow,
    // from where it looks. Turning right is a negative turn about z; the top tilted back looks up.
    FakeRotationBackend::running->turn(5, 100);
    EXPECT_EQ(view.yaw(), 20);
    EXPECT_EQ(view.pitch(), 0);
    FakeRotationBackend::running->turn(15, 70);
    ASSERT_TRUE(waitUntil([&] { return view.yaw() != 20; }, 2000));
    EXPECT_NEAR(view.yaw(), 50, 1e-9);
    EXPECT_NEAR(view.pitch(), 10, 1e-9);
    // A turn across the back of the sphere wraps around.
    FakeRotationBackend::running->turn(15, -100);
    ASSERT_TRUE(waitUntil([&] { return view.yaw() != 50; }, 2000));
    EXPECT_NEAR(view.yaw(), -140, 1e-9);

    // Back to dragging: the sensor stops.
    view.setInteractiveMode(0);
    EXPECT_FALSE(view.isUsingMotion());
    EXPECT_EQ(FakeRotationBackend::running, nullptr);
}
