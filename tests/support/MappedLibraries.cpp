/*
 * Searches the text of /proc/self/maps for name; unreadable maps count as unmapped.
 */
#include "MappedLibraries.h"

#include <QFile>

bool libraryMapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
