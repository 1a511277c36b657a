#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// A bar that shows a fraction from 0 to 1: the track over the whole width and the progress image
// (or colour) over the fraction, both as high as the view.
class ProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressView(QWidget* parent = nullptr);
    ~ProgressView() override;

    // Clamped to [0, 1]; anything that is not a number reads as 0.
    void setProgress(double progress);
    double progress() const { return m_progress; }

    void setProgressImage(const QPixmap& image);
    QPixmap progressImage() const { return m_progressImage; }
    void setProgressColor(const QColor& color);
    void setTrackColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
    QPixmap m_progressImage;
    QColor m_progressColor{0, 122, 255};
    QColor m_trackColor{182, 182, 182};
};
