/*
 * Holds the defaults as one QVariantMap, loaded from defaults.plist, and answers typed reads from
 * it with lenient conversions between booleans, numbers and texts. Setters first pass each value
 * through the XML property-list form and only then merge it and call changed(). changed() merges
 * all changes of one event-loop turn into a single queued writeChanges(), or hands them over at
 * once off the main thread or without an application object. writeChanges passes the whole map to
 * PropertyList::writeFileInBackground, and flush() waits on BackgroundFileWriter for that path. A
 * post routine flushes at quit.
 */
#include "storage/UserDefaults.h"

#include "base/LeadingInteger.h"
#include "base/Log.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <limits>

namespace {

// Every integer kind is read through toLongLong below, unsigned ones included.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

UserDefaults::UserDefaults()
{
    // Made first, so that the writer outlives these defaults at exit.
    BackgroundFileWriter::shared();
    load();
    // A normal quit: the application object goes; what is left is written and waited for.
    qAddPostRoutine([] { standard().flush(); });
}

UserDefaults& UserDefaults::standard()
{
    // A function-local static: built, and the file read, on the first call.
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::reload()
{
    // The flush must come first: load replaces m_path and m_values, so changes not yet handed over
    // would otherwise be lost.
    standard().flush();
    standard().load();
}

void UserDefaults::load()
{
    // Recomputed on each load so that it follows Storage::setRoot.
    m_path = Storage::preferencesPath() + "/defaults.plist";
    const std::optional<QVariant> stored = PropertyList::readFile(m_path);
    // A missing or unreadable file (nullopt) starts empty without a warning; in neither case is
    // anything written back.
    if (stored && stored->typeId() == QMetaType::QVariantMap) {
        m_values = stored->toMap();
    } else {
        if (stored)
            yWarn() << "user defaults file" << m_path << "does not hold a dict; starting empty";
        m_values.clear();
    }
}

QVariant UserDefaults::object(const QString& key) const
{
    return m_values.value(key);
}

bool UserDefaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

bool UserDefaults::boolValue(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value))
        return value.toLongLong() != 0;
    if (isReal(value))
        return value.toDouble() != 0.0;
    // For example "  Yes " gives true, and "no" has no leading number and gives false.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"yes", Qt::CaseInsensitive) == 0 || text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        return leadingInteger(text) != 0;
    }
    return false;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // The same 1 or 0 that integer() gives for a boolean.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isInteger(value))
        return QString::number(value.toLongLong());
    // The shortest text that reads back as the same double: 0.1 gives "0.1", not
    // "0.10000000000000001".
    if (isReal(value))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

qint64 UserDefaults::integer(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isInteger(value))
        return value.toLongLong();
    if (isReal(value)) {
        const double d = value.toDouble();
        // Truncated toward zero; NaN reads as 0 and values out of range stop at the limits.
        if (!(d == d))
            return 0;
        // 9223372036854775807.0 rounds to 2^63, so anything at or above it would overflow the
        // cast; for example 1e19 gives the maximum and -3.7 gives -3.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    if (value.typeId() == QMetaType::QString)
        return leadingInteger(value.toString());
    return 0;
}

QVariantMap UserDefaults::dictionary(const QString& key) const
{
    const QVariant value = object(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList UserDefaults::array(const QString& key) const
{
    const QVariant value = object(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariant UserDefaults::asStored(const QVariant& value)
{
    // The XML round trip applies the conversions the file would; a failure at either end ends as
    // an invalid QVariant.
    return PropertyList::fromData(PropertyList::toXml(value)).value_or(QVariant());
}

bool UserDefaults::setValue(const QString& key, const QVariant& value)
{
    // Returns true even when the key was absent.
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    return setValues({{key, value}});
}

bool UserDefaults::setValues(const QVariantMap& values)
{
    // Keep each value as the file will give it back, so that it reads the same before and after
    // a restart.
    QVariantMap stored;
    // Every value is converted before any is inserted, so one refusal leaves m_values untouched.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant value = asStored(it.value());
        if (!value.isValid()) {
            yLog() << "user defaults: the value for" << it.key() << "is not a property list; not stored";
            return false;
        }
        stored.insert(it.key(), value);
    }
    // Existing keys are overwritten.
    m_values.insert(stored);
    changed();
    return true;
}

void UserDefaults::setBool(const QString& key, bool value)
{
    setValue(key, QVariant(value));
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    setValue(key, QVariant(value));
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    setValue(key, QVariant(value));
}

void UserDefaults::remove(const QString& key)
{
    // Removing an absent key schedules no write.
    if (m_values.remove(key) > 0)
        changed();
}

void UserDefaults::changed()
{
    m_changed = true;
    // A write is already queued for this turn and will see m_changed, so three setters in one turn
    // give one write.
    if (m_writeAsked)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // No event loop whose turn could end: written at once.
        writeChanges();
        return;
    }
    m_writeAsked = true;
    QMetaObject::invokeMethod(
        app,
        [this] {
            // Cleared before writing, so that a change made afterwards queues a new write.
            m_writeAsked = false;
            writeChanges();
        },
        Qt::QueuedConnection);
}

void UserDefaults::writeChanges()
{
    if (!m_changed)
        return;
    m_changed = false;
    // The whole map goes out, not only the changes, so a write after a failed one carries
    // everything.
    PropertyList::writeFileInBackground(m_path, m_values);
}

void UserDefaults::synchronize()
{
    // Forced, so that the early return in writeChanges cannot skip the write.
    m_changed = true;
    writeChanges();
}

bool UserDefaults::flush()
{
    writeChanges();
    return BackgroundFileWriter::shared().waitFor(m_path);
}
