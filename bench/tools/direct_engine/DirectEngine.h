#pragma once

#include "media/MediaEngine.h"

#include <memory>

// An engine that passes everything to the one it wraps, except that a remote item is loaded from
// the direct address, with no http proxy: the engine reads the server itself (see
// DirectEngineFactory). Each such load prints "engine_direct 1" on standard output, so that the
// bench sees the proxy was left out.
class DirectEngine final : public MediaEngine
{
public:
    DirectEngine(std::unique_ptr<MediaEngine> engine, QString directAddress);

    bool isRunning() const override { return m_engine->isRunning(); }
    QList<Event> takeEvents() override { return m_engine->takeEvents(); }
    void observe(const QByteArray& property) override { m_engine->observe(property); }
    void command(const QVariant& arguments, quint64 tag) override;
    void setProperty(const QByteArray& name, const QVariant& value, quint64 tag) override
    {
        m_engine->setProperty(name, value, tag);
    }
    void getProperty(const QByteArray& name, quint64 tag) override { m_engine->getProperty(name, tag); }
    void setFrameSize(QSize size) override { m_engine->setFrameSize(size); }
    QImage takeFrame(quint64* number) override { return m_engine->takeFrame(number); }

private:
    std::unique_ptr<MediaEngine> m_engine;
    QString m_directAddress;
};
