#pragma once

#include <QString>
#include <QStringList>

// A desktop entry (freedesktop.org): what a desktop needs to list the program in its menus and to
// start it for the addresses of the URL schemes it handles.
class DesktopEntry
{
public:
    QString name;
    QString comment;
    QString program;      // the command, found on the PATH
    QString icon;         // an icon name of the icon theme
    QStringList categories;
    QStringList schemes;  // URL schemes the program is started for (x-scheme-handler/...)

    QString text() const;
};
