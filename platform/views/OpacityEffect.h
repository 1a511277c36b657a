#pragma once

#include <QGraphicsOpacityEffect>
#include <QPixmap>
#include <QTransform>

// The opacity of a widget with its children, drawn as one layer (as QGraphicsOpacityEffect
// does), whose picture is kept from one drawing to the next while nothing in the layer changed.
// A translucent bar over playing video is then blended onto each new frame, instead of being
// drawn again, with each of its controls, for every frame.
//
// The picture is drawn again when the widget or one of its children was updated (Qt drops the
// effect's picture from its pixmap cache then, which this watches), when it moves in the window
// or the window's scale changes, and whenever the cache let it go. Fully opaque, it is drawn from
// its picture all the same (Qt's own way for an opaque widget loses it in a drawing of the
// widgets into a picture of a part of the window, such as a video's overlay).
class OpacityEffect : public QGraphicsOpacityEffect
{
    Q_OBJECT
public:
    explicit OpacityEffect(QObject* parent = nullptr);
    ~OpacityEffect() override;

    // Drawings of the widget into the layer's picture so far.
    quint64 picturesDrawn() const { return m_picturesDrawn; }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    bool pictureIsCurrent(const QPainter& painter) const;

    QPixmap m_picture;
    QPoint m_offset;
    QTransform m_transform;
    quint64 m_picturesDrawn = 0;
};
