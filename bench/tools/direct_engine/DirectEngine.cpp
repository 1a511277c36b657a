#include "DirectEngine.h"

#include <QVariantList>
#include <QVariantMap>

#include <cstdio>

namespace {

bool isRemote(const QVariant& address)
{
    const QString text = address.toString();
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

}  // namespace

DirectEngine::DirectEngine(std::unique_ptr<MediaEngine> engine, QString directAddress)
    : m_engine(std::move(engine))
    , m_directAddress(std::move(directAddress))
{
}

void DirectEngine::command(const QVariant& arguments, quint64 tag)
{
    bool direct = false;
    QVariant changed = arguments;
    if (!m_directAddress.isEmpty() && arguments.typeId() == QMetaType::QVariantMap) {
        // {"name": "loadfile", "url": ..., "options": {..., "http-proxy": ...}}
        QVariantMap command = arguments.toMap();
        if (command.value("name") == QLatin1String("loadfile") && isRemote(command.value("url"))) {
            command.insert("url", m_directAddress);
            QVariantMap options = command.value("options").toMap();
            // Other options stay; a missing options entry becomes an empty map.
            options.remove("http-proxy");
            command.insert("options", options);
            changed = command;
            direct = true;
        }
    } else if (!m_directAddress.isEmpty() && arguments.typeId() == QMetaType::QVariantList) {
        // ["loadfile", url, ...]
        QVariantList words = arguments.toList();
        // The size check keeps words[1] in range: a bare ["loadfile"] passes through unchanged.
        if (words.size() > 1 && words[0] == QLatin1String("loadfile") && isRemote(words[1])) {
            words[1] = m_directAddress;
            changed = words;
            direct = true;
        }
    }
    m_engine->command(changed, tag);
    if (direct) {
        // Printed only after the wrapped engine has the command, and flushed at once so a bench
        // reading a pipe sees it without waiting on a buffer.
        std::printf("engine_direct 1\n");
        std::fflush(stdout);
    }
}
