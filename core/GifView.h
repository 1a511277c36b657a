#pragma once

#include "views/View.h"

#include <QByteArray>
#include <QImage>
#include <QList>

class Timer;

// Plays the frames of an animated GIF (a file or data) at a fixed pace of 0.12 seconds a frame,
// whatever delays the file gives, looping without end. The frame shown first is frame 1; frame 0
// comes last in each cycle. A file or data that is not an image shows nothing.
class GifView : public View
{
    Q_OBJECT
public:
    GifView(const QRectF& frame, const QString& filePath, QWidget* parent = nullptr);
    GifView(const QRectF& frame, const QByteArray& data, QWidget* parent = nullptr);
    ~GifView() override;

    // Shows the next frame.
    void play();
    // Stops the frame clock and takes the view away (it is deleted).
    void removeFromSuperview();

    quint64 count() const { return m_count; }
    // The frame shown last.
    quint64 index() const { return m_index; }
    bool isPlaying() const;
    QImage currentImage() const { return m_current; }
    // The delays the file asks for, in milliseconds (the view keeps its own pace).
    QList<int> frameDelays() const { return m_delays; }

    static constexpr qint64 frameMs = 120;

protected:
    void drawContent(QPainter& painter, const QRectF& bounds) override;

private:
    void open(QIODevice* device);

    QList<QImage> m_frames;
    QList<int> m_delays;
    quint64 m_count = 0;
    quint64 m_index = 0;
    QImage m_current;
    Timer* m_timer;
};
