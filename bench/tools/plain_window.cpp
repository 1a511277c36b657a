// The reference for start-up: a plain Qt Widgets window of WIDTHxHEIGHT and nothing else.
//   plain_window WIDTHxHEIGHT
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList parts = app.arguments().value(1, "667x375").split('x');
    QWidget window;
    window.resize(parts.value(0).toInt(), parts.value(1).toInt());
    window.show();
    return app.exec();
}
