#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>

// A small animated GIF made in memory: one solid colour per frame (at most four colours), each
// frame asking for delayCs hundredths of a second, looping without end.
QByteArray makeGif(const QList<QColor>& frameColors, int width = 4, int height = 4, int delayCs = 50);
