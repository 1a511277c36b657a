// The Yarro client's entry point.
#include "Settings.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Yarro");
    Settings::instance().loadFromCommandLine(QApplication::arguments());
    QLabel placeholder("Yarro");
    placeholder.resize(667, 375);
    placeholder.show();
    return QApplication::exec();
}
