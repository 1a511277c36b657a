// The reference for the program's first picture: a plain Qt window of WIDTHxHEIGHT drawing what
// the program's first frame shows, the launch's splash and first logo as the launch animation
// starts (both at 0.8 of their size, the splash at 0.6 opacity, on black, where LaunchLayout puts
// them), straight from their SVG files, and nothing else.
//   splash_window WIDTHxHEIGHT RESOURCES_FOLDER
#include "LaunchLayout.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

namespace {

class Splash : public QWidget
{
public:
    Splash(const QSize& size, const QString& images)
        : m_layout(LaunchLayout::forScreen(size.width(), size.height()))
        , m_splash(images + u'/' + QString(m_layout.splashImage).replace(".jpg", ".svg"))
        , m_logo(images + QStringLiteral("/logoNew01.svg"))
    {
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        draw(painter, m_splash, m_layout.splashFrame, 0.6);
        const double side = m_layout.logoSide;
        draw(painter, m_logo, QRectF(m_layout.logoCenter - QPointF(side / 2, side / 2), QSizeF(side, side)), 1.0);
    }

private:
    // The picture in frame, scaled to 0.8 about the frame's centre.
    static void draw(QPainter& painter, QSvgRenderer& picture, const QRectF& frame, double opacity)
    {
        painter.save();
        painter.setOpacity(opacity);
        painter.translate(frame.center());
        painter.scale(0.8, 0.8);
        painter.translate(-frame.center());
        picture.render(&painter, frame);
        painter.restore();
    }

    LaunchLayout m_layout;
    QSvgRenderer m_splash;
    QSvgRenderer m_logo;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList parts = app.arguments().value(1, "667x375").split('x');
    Splash window(QSize(parts.value(0).toInt(), parts.value(1).toInt()), app.arguments().value(2) + "/images");
    window.show();
    return app.exec();
}
