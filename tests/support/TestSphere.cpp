#include "TestSphere.h"

#include <QProcess>
#include <QStringList>

namespace {

QString encode(const QString& graph, const QString& file)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i", graph, "-c:v",
                                            "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p", "-an", file});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QString::fromLocal8Bit(ffmpeg.readAllStandardError()) + QStringLiteral(" ffmpeg failed");
    return {};
}

} // namespace

QString TestSphere::makeCompass(const QString& file, int seconds)
{
    // 384 columns for 360 degrees: yaw -180 lies at the left edge, yaw 0 in the middle.
    const QString graph = QStringLiteral(
                              "color=yellow:s=48x192:r=10:d=%1[a];color=blue:s=96x192:r=10:d=%1[b];"
                              "color=red:s=96x192:r=10:d=%1[c];color=lime:s=96x192:r=10:d=%1[d];"
                              "color=yellow:s=48x192:r=10:d=%1[e];[a][b][c][d][e]hstack=5")
                              .arg(seconds);
    return encode(graph, file);
}

QString TestSphere::makeChecker(const QString& file, int seconds)
{
    // Four columns and rows to the degree; the cells are shifted by half a cell, so that one is
    // centred on yaw 0 (column 720) and pitch 0 (row 360). The pattern is drawn once and repeated.
    const int cell = int(checkerDegrees * 4);
    const QString graph = QStringLiteral("color=black:s=1440x720:r=10:d=0.1,format=gray,"
                                         "geq=lum='if(mod(floor((X+%1)/%2)+floor((Y+%1)/%2),2),128,235)',"
                                         "loop=loop=%3:size=1")
                              .arg(cell / 2)
                              .arg(cell)
                              .arg(seconds * 10 - 1);
    return encode(graph, file);
}
