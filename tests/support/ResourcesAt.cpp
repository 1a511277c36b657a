/*
 * Sets YARRO_RESOURCES to a folder and later puts back the old value, or the variable's absence.
 * This happens once, on restore or in the destructor.
 */
#include "ResourcesAt.h"

#include <QtGlobal>

#include <utility>

namespace {
constexpr char variable[] = "YARRO_RESOURCES";
}

ResourcesAt::ResourcesAt(const QString& folder)
    : m_saved(qgetenv(variable))
    , m_wasSet(qEnvironmentVariableIsSet(variable))
{
    qputenv(variable, folder.toLocal8Bit());
}

ResourcesAt::~ResourcesAt()
{
    restore();
}

void ResourcesAt::restore()
{
    // std::exchange marks the object restored and returns the earlier flag, so a second restore,
    // or the destructor after restore, does nothing.
    if (std::exchange(m_restored, true))
        return;
    if (m_wasSet)
        qputenv(variable, m_saved);
    else
        qunsetenv(variable);
}
