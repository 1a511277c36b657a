#pragma once

#include <QPixmap>
#include <QWidget>

// A horizontal slider for a value between a minimum and a maximum (0 and 1 by default), drawn as
// a track (the minimum-track image left of the thumb, the maximum-track image right of it) and a
// thumb image; without images it draws plain bars and a round thumb. A press anywhere on the
// slider begins a drag and moves the thumb to the press; the value follows the pointer until the
// release. Setting the value from code emits nothing.
class Slider : public QWidget
{
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);
    ~Slider() override;

    // Clamped to [minimumValue, maximumValue].
    void setValue(double value);
    double value() const { return m_value; }
    void setMinimumValue(double value);
    double minimumValue() const { return m_minimum; }
    void setMaximumValue(double value);
    double maximumValue() const { return m_maximum; }

    void setThumbImage(const QPixmap& image);
    QPixmap thumbImage() const { return m_thumb; }
    void setMinimumTrackImage(const QPixmap& image);
    QPixmap minimumTrackImage() const { return m_minimumTrack; }
    void setMaximumTrackImage(const QPixmap& image);
    QPixmap maximumTrackImage() const { return m_maximumTrack; }

    // A drag is under way.
    bool isTracking() const { return m_tracking; }
    // The value a pointer at x (in the slider's coordinates) stands for.
    double valueForX(double x) const;
    // The rectangle the thumb is drawn in for the current value.
    QRectF thumbRect() const;

signals:
    // A drag begins (the press), the value changes during it, the drag ends (the release,
    // wherever it happens).
    void touchDown();
    void valueChanged(double value);
    void touchUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF thumbSize() const;
    void trackTo(double x);

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 1;
    QPixmap m_thumb;
    QPixmap m_minimumTrack;
    QPixmap m_maximumTrack;
    bool m_tracking = false;
};
