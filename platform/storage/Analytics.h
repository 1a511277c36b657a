#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

// Stand-in for a usage-analytics component. Once started with the program's app key it records
// events, locally only: one JSON object a line in Library/Analytics/events.jsonl under the data
// folder (time, event name, attributes), the newest maxEvents kept. Nothing is uploaded, and the
// app key is kept in memory, never in the file. Events are appended a line at a time; the file is
// cut back to the newest maxEvents, in one step, whenever it has grown to twice that.
class Analytics
{
public:
    static constexpr int maxEvents = 1000;

    // Starts the component (again, after stop()); records a "start" event.
    static void startWithAppKey(const QString& appKey);
    static bool isStarted();
    static QString appKey();

    // Records an event while started; ignored before.
    static void event(const QString& eventId, const QVariantMap& attributes = {});

    static QString eventsFilePath();
    // The newest maxEvents events of the file, oldest first; lines that do not read are skipped.
    static QList<QJsonObject> recordedEvents();

    // Stops recording and forgets the key (tests).
    static void stop();
};
