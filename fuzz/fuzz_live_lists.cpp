// Feeds arbitrary bytes through the live screens' reply reading: channel lists, programme
// guides (portal JSON and the regional "ifo" pages), play replies, regional streams and guest
// tokens. Nothing may crash; an address taken is always a web address; and a channel list that
// can be stored as a property list reads back as the same channels, their texts without the
// characters XML cannot hold.
#include "LiveChannelCatalog.h"
#include "LivePortal.h"
#include "LiveVariantChoice.h"
#include "NetWorkRequest.h"
#include "storage/PropertyList.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A text as the cache keeps it.
QString stored(const QString& text)
{
    const auto back = PropertyList::fromData(PropertyList::toXml(text));
    check(back && back->typeId() == QMetaType::QString);
    return back->toString();
}

// The reply as the cache keeps it: every text and key as stored() gives it.
QJsonValue storedReply(const QJsonValue& value)
{
    if (value.isString())
        return stored(value.toString());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(storedReply(element));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object;
        const QJsonObject original = value.toObject();
        for (auto it = original.begin(); it != original.end(); ++it)
            object.insert(stored(it.key()), storedReply(it.value()));
        return object;
    }
    return value;
}

void readAll(const QJsonValue& reply)
{
    const QList<LiveChannelListModel> channels = LiveChannelCatalog::channelsOf(reply);
    LiveChannelCatalog::isSuccess(reply);
    LiveChannelCatalog::filteredByCategory(channels, QStringLiteral("全国"));
    LivePortal::portalChannelsOf(reply);
    LivePortal::portalProgrammeOf(reply);
    LivePortal::southProgrammeOf(reply);
    LivePortal::tokenOf(reply);
    if (const auto info = LivePortal::playInfoOf(reply))
        check(LiveVariantChoice::isPlayableAddress(info->playLink));
    if (const auto source = LivePortal::southSourceOf(reply))
        check(LiveVariantChoice::isPlayableAddress(source->address));

    // The cache: stored whole, or not at all; read back, the same channels.
    if (reply.isObject()) {
        const QByteArray xml = PropertyList::toXml(reply.toObject().toVariantMap());
        if (!xml.isEmpty()) {
            const auto back = PropertyList::fromData(xml);
            check(back && back->typeId() == QMetaType::QVariantMap);
            const QList<LiveChannelListModel> cached = LiveChannelCatalog::channelsOf(QJsonObject::fromVariantMap(back->toMap()));
            check(cached == channels || cached == LiveChannelCatalog::channelsOf(storedReply(reply)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readAll(NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Json, bytes));
    readAll(NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Ifo, bytes));
    return 0;
}
