// Feeds arbitrary playlist texts through the live screens' variant choice: it must never crash,
// and whatever it chooses must be one of the playlist's web addresses (as they stand, or taken
// relative to the play link) or the play link itself.
#include "LiveVariantChoice.h"
#include "NetWorkRequest.h"

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kPlayLink = QStringLiteral("http://127.0.0.1:8080/live/master.m3u8");

void checkVariants(bool condition)
{
    if (!condition)
        std::abort();
}

void checkChoice(const LiveVariantChoice::Choice& choice, const QStringList& variants)
{
    if (choice.list.isEmpty()) {
        checkVariants(choice.play == kPlayLink);
        checkVariants(variants.isEmpty());
        return;
    }
    checkVariants(choice.list.size() <= 3);
    checkVariants(choice.list.first() == choice.play);
    checkVariants(choice.list.last() == kPlayLink);
    for (qsizetype i = 0; i + 1 < choice.list.size(); ++i) {
        checkVariants(variants.contains(choice.list.at(i)));
        checkVariants(LiveVariantChoice::isPlayableAddress(choice.list.at(i)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The variant choice logs how many variants it found, two lines per input: not into the log.
    QLoggingCategory::setFilterRules(QStringLiteral("yarro.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As the playlist request hands it over: text only when the bytes are UTF-8.
    const QJsonValue text = NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Live, bytes);
    const QString playlist = text.isString() ? text.toString() : QString::fromUtf8(bytes);
    const QStringList variants = LiveVariantChoice::variantAddresses(playlist, kPlayLink);
    for (const QString& address : variants)
        checkVariants(address.startsWith(QLatin1String("http")) && LiveVariantChoice::isPlayableAddress(address));
    checkChoice(LiveVariantChoice::liveChoice(playlist, kPlayLink), variants);
    checkChoice(LiveVariantChoice::sportChoice(playlist, kPlayLink), variants);
    LiveVariantChoice::liveMenuLabels(variants.size());
    return 0;
}
