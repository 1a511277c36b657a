/*
 * Decodes every frame of the source at construction, then a repeating timer steps an index through
 * them and repaints. The reader's pixel budget comes from the view's size, so the size should be
 * set before construction. A source that cannot be opened or decoded leaves no frames, and the
 * timer never starts.
 */
#include "GifView.h"

#include "base/Log.h"
#include "network/BoundedImageReader.h"
#include "time/Timer.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

GifView::GifView(const QRectF& frame, const QString& filePath, QWidget* parent)
    : View(frame, parent)
    , m_timer(new Timer(this))
{
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly))
        open(&file);
}

GifView::GifView(const QRectF& frame, const QByteArray& data, QWidget* parent)
    : View(frame, parent)
    , m_timer(new Timer(this))
{
    // QBuffer needs a mutable array; the copy only has to last through open(), which reads every
    // frame before returning.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    if (buffer.open(QIODevice::ReadOnly))
        open(&buffer);
}

GifView::~GifView()
{
    yLog() << "dealloc";
}

void GifView::open(QIODevice* device)
{
    BoundedImageReader reader(device, BoundedImageReader::pixelsFor(size()));
    while (reader.canRead()) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        m_frames.append(image);
        m_delays.append(reader.nextImageDelay());
        if (!reader.supportsAnimation())
            break;
    }
    m_count = quint64(m_frames.size());
    if (m_count == 0)
        return; // nothing to play
    // fire() runs play() at once, and play() advances before showing, so 3 frames play 1, 2, 0, 1
    // and so on, while 1 frame gives 1 % 1 = 0.
    m_timer->start(frameMs, true, [this] { play(); });
    m_timer->fire();
}

bool GifView::isPlaying() const
{
    return m_timer->isActive();
}

void GifView::play()
{
    m_index += 1;
    // Without frames this skips a modulo by zero; the index just grows and nothing is drawn.
    if (m_count != 0)
        m_index %= m_count;
    if (m_index < quint64(m_frames.size()))
        m_current = m_frames.at(qsizetype(m_index));
    update();
}

void GifView::removeFromSuperview()
{
    yLog() << "removeFromSuperview";
    m_timer->stop();
    hide();
    setParent(nullptr);
    deleteLater();
}

void GifView::drawContent(QPainter& painter, const QRectF& bounds)
{
    if (!m_current.isNull())
        painter.drawImage(bounds, m_current);
}
