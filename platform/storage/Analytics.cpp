/*
 * Keeps the started flag, the key and a cached line count in one function-local State, and writes
 * each event as a compact JSON line to a file under the storage root. The line count is read from
 * the file on the first event and then kept up to date. It decides whether a new event is appended
 * or the file is rewritten with only its newest maxEvents lines. recordedEvents reads the file on
 * its own, without the count. stop clears the State, so the next start counts the file again.
 */
#include "storage/Analytics.h"

#include "storage/Storage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace {
struct State
{
    bool started = false;
    QString appKey;
    qsizetype lines = -1;  // lines in the file, -1 until counted
};

State& state()
{
    static State s;
    return s;
}

QList<QByteArray> readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // Dropping empty pieces removes the one after the final newline and any blank lines, so they
    // are not counted as events.
    lines.removeAll(QByteArray());
    return lines;
}
}

void Analytics::startWithAppKey(const QString& appKey)
{
    state().started = true;
    state().appKey = appKey;
    event("start");
}

bool Analytics::isStarted()
{
    return state().started;
}

QString Analytics::appKey()
{
    return state().appKey;
}

QString Analytics::eventsFilePath()
{
    return Storage::root() + "/Library/Analytics/events.jsonl";
}

void Analytics::event(const QString& eventId, const QVariantMap& attributes)
{
    if (!state().started)
        return;
    QJsonObject record;
    record["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    record["event"] = eventId;
    if (!attributes.isEmpty())
        record["attributes"] = QJsonObject::fromVariantMap(attributes);

    const QString path = eventsFilePath();
    // Counted once per start, so the file is not read again for every event.
    if (state().lines < 0)
        state().lines = readLines(path).size();
    // One line is appended in a single write; a line cut short by a failure is skipped on reading.
    // Once the file holds twice the events kept, it is replaced by the newest ones in one step.
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    // With maxEvents 1000, the event that would make a 2000-line file hold 2001 lines comes here
    // instead: the 2001 lines are cut to the last 1000.
    if (state().lines + 1 > 2 * maxEvents) {
        QList<QByteArray> lines = readLines(path);
        // chopped(1) removes the newline, so the join adds no empty line.
        lines.append(line.chopped(1));
        lines = lines.mid(std::max<qsizetype>(0, lines.size() - maxEvents));
        // When the write fails the count keeps its old figure, so the next event tries the rewrite
        // again.
        if (Storage::writeFileAtomically(path, lines.join('\n') + '\n'))
            state().lines = lines.size();
        return;
    }
    if (!Storage::ensureFolder(QFileInfo(path).path()))
        return;
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Only a file made by this call gets owner-only permissions; an existing file keeps its own.
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only a complete write is counted.
    if (file.write(line) == line.size())
        ++state().lines;
}

QList<QJsonObject> Analytics::recordedEvents()
{
    QList<QJsonObject> events;
    QList<QByteArray> lines = readLines(eventsFilePath());
    // The file may hold up to twice maxEvents lines, so only the newest maxEvents are parsed.
    lines = lines.mid(std::max<qsizetype>(0, lines.size() - maxEvents));
    for (const QByteArray& line : lines) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            events.append(doc.object());
    }
    return events;
}

void Analytics::stop()
{
    // Resetting lines to -1 makes the next started session count the file afresh.
    state() = State{};
}
