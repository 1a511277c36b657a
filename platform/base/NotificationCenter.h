#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

struct Notification
{
    QString name;
    QObject* sender = nullptr;
    QVariantMap userInfo;
};

// Notifications by name within the program. An observer belongs to a context object and is
// removed when the context is destroyed.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    void addObserver(const QString& name, QObject* context, Handler handler);
    // Removes the context's observers of name, or all of its observers when name is empty.
    void removeObserver(QObject* context, const QString& name = {});
    void post(const QString& name, QObject* sender = nullptr, const QVariantMap& userInfo = {});

private:
    struct Observer
    {
        quint64 id;
        QString name;
        QObject* context;
        Handler handler;
    };
    std::vector<Observer> m_observers;
    quint64 m_nextId = 1;
};
