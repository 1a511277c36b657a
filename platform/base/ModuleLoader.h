#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Parts of the program that are heavy to map (the media engine, the web engine) are built as
// modules beside it and loaded the first time something needs one, so a program that never plays
// a video or opens a page never maps them. A module is a Qt plugin whose root object implements
// the interface its caller asks for.
class ModuleLoader
{
public:
    // The root object of module `name` (file yarro_<name>), or null, with one warning, when it
    // cannot be found or loaded. A module is loaded once and stays for the life of the process.
    // Any thread may ask; the root object lives on the main thread.
    static QObject* instance(const QString& name);

    template <class Interface>
    static Interface* load(const QString& name)
    {
        return qobject_cast<Interface*>(instance(name));
    }

    static bool isLoaded(const QString& name);

    // Where modules are looked for, in order: YARRO_MODULES, then lib/yarro beside the installed
    // program (../lib/yarro), then modules/ beside the program in its build folder.
    static QStringList searchPath();
};
