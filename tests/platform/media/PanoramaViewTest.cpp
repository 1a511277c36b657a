#include "base/ModuleLoader.h"
#include "media/MediaPlayer.h"
#include "media/PanoramaView.h"
#include "media/VideoSurface.h"

#include "MappedLibraries.h"
#include "TestSphere.h"
#include "TestWait.h"
#include "TestWidgets.h"

#include <gtest/gtest.h>

#include <QRotationSensor>
#include <QSensorBackend>
#include <QSensorManager>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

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

namespace {

// Real playback on a loaded machine: wait long, never assert how long it took.
constexpr int kPictureWait = 60000;
// The screen's size in the glasses' landscape.
const QSize kViewSize(667, 375);

bool looksLike(QRgb pixel, QColor colour)
{
    return colorNear(QColor(pixel), colour, 60);
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 60;
}

// The patch of the picture around point that has its colour: from the point each way up to the
// last pixel that still looks like it.
QRect patchAround(const QImage& frame, QPoint point)
{
    const QColor colour = frame.pixelColor(point);
    const auto same = [&](int x, int y) { return frame.rect().contains(x, y) && looksLike(frame.pixel(x, y), colour); };
    int left = point.x(), right = point.x(), top = point.y(), bottom = point.y();
    while (same(left - 1, point.y()))
        --left;
    while (same(right + 1, point.y()))
        ++right;
    while (same(point.x(), top - 1))
        --top;
    while (same(point.x(), bottom + 1))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// A view into equirectangular clips (files the player may play), shown at the screen's size.
class PanoramaPictureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MediaPlayer::setAudioOutput(QStringLiteral("null"));
        clips = std::make_unique<QTemporaryDir>();
        clipError = TestSphere::makeChecker(clipPath("checker.mp4"), 10);
        if (clipError.isEmpty())
            clipError = TestSphere::makeCompass(clipPath("compass.mp4"), 10);
        if (clipError.isEmpty())
            clipError = TestSphere::makeCompass(clipPath("short.mp4"), 2);
    }
    static void TearDownTestSuite() { clips.reset(); }
    static QString clipPath(const QString& name) { return clips->path() + '/' + name; }

    void SetUp() override
    {
        ASSERT_TRUE(clipError.isEmpty()) << clipError.toStdString();
        makeView();
    }

    // A new player, and a new view shown for it.
    void makeView()
    {
        view.reset();
        player = std::make_unique<MediaPlayer>();
        player->setAllowedFileRoot(clips->path());
        view = std::make_unique<PanoramaView>();
        view->resize(kViewSize);
        view->show();
    }

    void TearDown() override
    {
        view.reset();
        player.reset();
    }

    // Plays the clip in the display mode until the view shows its pictures.
    bool play(const QString& clip, int displayMode)
    {
        view->setDisplayMode(displayMode);
        view->setPlayer(player.get());
        player->replaceCurrentItem(clipPath(clip));
        player->play();
        return waitUntil([&] { return view->surface()->framesRendered() >= 3; }, kPictureWait);
    }

    QRgb shownAt(double fx, double fy) const
    {
        const QImage frame = view->surface()->currentFrame();
        return frame.isNull() ? 0 : frame.pixel(int(frame.width() * fx), int(frame.height() * fy));
    }

    // Waits until the middle of each picture shows the colour.
    bool waitForColour(QColor colour) const
    {
        return waitUntil(
            [&] {
                if (view->displayMode() == 0)
                    return looksLike(shownAt(0.5, 0.5), colour);
                return looksLike(shownAt(0.25, 0.5), colour) && looksLike(shownAt(0.75, 0.5), colour);
            },
            kPictureWait);
    }

    // Drags the picture leftwards over as many points as the degrees span in one picture, in
    // steps, which turns the view to the right.
    void dragRight(double degrees, int steps = 2)
    {
        const double pictureWidth = double(view->width()) / (view->displayMode() == 0 ? 1 : 2);
        const double span = degrees * pictureWidth / view->horizontalFov();
        const QPoint from(view->width() / 2 + int(span / 2), view->height() / 2);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(view.get(), from - QPoint(int(std::lround(span * step / steps)), 0));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from - QPoint(int(std::lround(span)), 0));
    }

    static std::unique_ptr<QTemporaryDir> clips;
    static QString clipError;
    std::unique_ptr<MediaPlayer> player;
    std::unique_ptr<PanoramaView> view;
};

std::unique_ptr<QTemporaryDir> PanoramaPictureTest::clips;
QString PanoramaPictureTest::clipError;

TEST_F(PanoramaPictureTest, EachPictureIsUndistortedAndTogetherTheyFillTheView)
{
    // A checker cell spans the same angle across as up and down; seen straight on, it is square,
    // as tall as the vertical field of view makes it in either display mode.
    const double focal = kViewSize.height() / 2.0 / std::tan(PanoramaView::verticalFovDegrees / 2 * std::numbers::pi / 180);
    const double cell = 2 * focal * std::tan(TestSphere::checkerDegrees / 2 * std::numbers::pi / 180);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "one picture" : "glasses");
        makeView();
        ASSERT_TRUE(play(QStringLiteral("checker.mp4"), mode));
        const QImage frame = view->surface()->currentFrame();
        ASSERT_EQ(frame.size(), kViewSize);

        const int pictures = mode == 0 ? 1 : 2;
        const int pictureWidth = frame.width() / pictures;
        for (int picture = 0; picture < pictures; ++picture) {
            SCOPED_TRACE(picture == 0 ? "left" : "right");
            const QRect square = patchAround(frame, QPoint(picture * pictureWidth + pictureWidth / 2, frame.height() / 2));
            EXPECT_NEAR(square.width(), cell, cell * 0.1);
            EXPECT_NEAR(square.height(), cell, cell * 0.1);
        }
        // The pictures reach every edge of the view (but for a pixel the scaling may round off):
        // no bars above, below or beside them.
        const int right = frame.width() - 3, bottom = frame.height() - 3;
        for (int x : {2, right / 4, right / 2 - 2, right / 2 + 2, right * 3 / 4, right}) {
            for (int y : {2, bottom / 2, bottom})
                EXPECT_FALSE(isBlack(frame.pixel(x, y))) << x << "," << y;
        }
    }
}

TEST_F(PanoramaPictureTest, APausedPictureTurnsWithADragAndEndsOnTheLastLook)
{
    ASSERT_TRUE(play(QStringLiteral("compass.mp4"), 0));
    ASSERT_TRUE(waitForColour(Qt::red)) << "straight ahead";

    // Playing, the look goes to the running filter: its chain is not made anew.
    const QString chain = player->videoFilter();
    dragRight(90);
    EXPECT_NEAR(view->yaw(), 90, 1);
    ASSERT_TRUE(waitForColour(Qt::green)) << "to the right, playing";
    EXPECT_EQ(player->videoFilter(), chain);

    player->pause();
    dragRight(-90);
    EXPECT_TRUE(waitForColour(Qt::red)) << "straight ahead again, paused";
    const double time = player->currentTime();

    // Drags of many small moves, one after the other, round to the left: the picture follows
    // them to the end and stays paused where it was.
    for (int turn = 0; turn < 3; ++turn)
        dragRight(90, 10);
    EXPECT_NEAR(view->yaw(), -90, 1);
    EXPECT_TRUE(waitForColour(Qt::blue)) << "to the left, paused";
    EXPECT_EQ(player->rate(), 0);
    EXPECT_NEAR(player->currentTime(), time, 0.05);
}

TEST_F(PanoramaPictureTest, AFinishedPictureTurnsWithADragInEitherDisplayMode)
{
    bool ended = false;
    QObject::connect(player.get(), &MediaPlayer::itemDidPlayToEnd, [&] { ended = true; });
    ASSERT_TRUE(play(QStringLiteral("short.mp4"), 1));
    ASSERT_TRUE(waitUntil([&] { return ended; }, kPictureWait));
    ASSERT_TRUE(waitForColour(Qt::red)) << "straight ahead";

    dragRight(90);
    EXPECT_TRUE(waitForColour(Qt::green)) << "to the right, both pictures, at the end";
    view->switchDisplayMode();
    dragRight(90);
    EXPECT_TRUE(waitForColour(Qt::yellow)) << "behind, one picture, at the end";
    EXPECT_EQ(player->rate(), 0);
}

TEST_F(PanoramaPictureTest, TheLookOutlastsASeek)
{
    ASSERT_TRUE(play(QStringLiteral("compass.mp4"), 0));
    ASSERT_TRUE(waitForColour(Qt::red));
    dragRight(90);
    ASSERT_TRUE(waitForColour(Qt::green));

    // The engine filters the frames after a seek from the chain again.
    bool sought = false;
    player->seek(0.2, nullptr, [&](bool finished) { sought = finished; });
    ASSERT_TRUE(waitUntil([&] { return sought; }, kPictureWait));
    const quint64 frames = view->surface()->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return view->surface()->framesRendered() >= frames + 5; }, kPictureWait));
    EXPECT_TRUE(looksLike(shownAt(0.5, 0.5), Qt::green));
}
