/*
 * Keeps named observers, each tied to a context object, in one list and calls the matching
 * handlers synchronously from post(). A context's observers are all removed when that context is
 * destroyed.
 */
#include "base/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const QString& name, QObject* context, Handler handler)
{
    if (!context)
        return;
    const bool known = std::any_of(m_observers.begin(), m_observers.end(),
                                   [context](const Observer& o) { return o.context == context; });
    // Only the first observer of a context connects destroyed, because one removeObserver(context)
    // call drops all of that context's observers.
    if (!known)
        QObject::connect(context, &QObject::destroyed, [this, context] { removeObserver(context); });
    m_observers.push_back({m_nextId++, name, context, std::move(handler)});
}

void NotificationCenter::removeObserver(QObject* context, const QString& name)
{
    std::erase_if(m_observers, [&](const Observer& o) {
        return o.context == context && (name.isEmpty() || o.name == name);
    });
}

void NotificationCenter::post(const QString& name, QObject* sender, const QVariantMap& userInfo)
{
    const Notification notification{name, sender, userInfo};
    std::vector<quint64> ids;
    // The ids are taken first. An observer added during this post is not called, and one removed
    // before its turn is skipped.
    for (const Observer& o : m_observers)
        if (o.name == name)
            ids.push_back(o.id);
    // A handler may add or remove observers: look each one up again before calling it.
    for (quint64 id : ids) {
        auto it = std::find_if(m_observers.begin(), m_observers.end(),
                               [id](const Observer& o) { return o.id == id; });
        if (it == m_observers.end())
            continue;
        // The handler is copied so that a handler which removes its own observer does not destroy
        // the function while it runs.
        Handler handler = it->handler;
        handler(notification);
    }
}
