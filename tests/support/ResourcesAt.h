#pragma once

#include <QByteArray>
#include <QString>

// Points the program's resources (YARRO_RESOURCES) at a folder of the test's own while the object
// lives; the tests after it, in the same process, find them where they were: the variable's
// value comes back, or its absence.
class ResourcesAt
{
public:
    explicit ResourcesAt(const QString& folder);
    ~ResourcesAt();
    ResourcesAt(const ResourcesAt&) = delete;
    ResourcesAt& operator=(const ResourcesAt&) = delete;

    // Gives the resources back now, before the object goes.
    void restore();

private:
    QByteArray m_saved;
    bool m_wasSet;
    bool m_restored = false;
};
