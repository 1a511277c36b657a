#pragma once

#include <QString>

// Equirectangular clips for tests of the 360-degree view, made with the ffmpeg command-line tool
// (MPEG-4 video at 10 frames a second, no sound). Each returns empty on success, else why not.
class TestSphere
{
public:
    // Colour says where one looks: red straight ahead (yaw -45 to 45), lime to the right (45 to
    // 135), blue to the left (-135 to -45), yellow behind; the same at every height.
    static QString makeCompass(const QString& file, int seconds);

    // A checkerboard of white and grey cells checkerDegrees wide and high, one of them centred
    // straight ahead (yaw 0, pitch 0), so a flat view looking there shows that cell in its middle,
    // square when the view is undistorted.
    static QString makeChecker(const QString& file, int seconds);
    static constexpr double checkerDegrees = 15;
};
