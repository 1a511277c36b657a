// Feeds arbitrary bytes to the property-list reader, which reads back the user defaults and the
// list caches: it must never crash, and whatever it reads must write out again as well-formed XML
// that reads back to the same value.
#include "storage/PropertyList.h"

#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void requirePlist(bool condition)
{
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> value = PropertyList::fromData(bytes);
    if (!value)
        return 0;

    const QByteArray xml = PropertyList::toXml(*value);
    requirePlist(!xml.isEmpty());
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    requirePlist(!reader.hasError());

    const std::optional<QVariant> again = PropertyList::fromData(xml);
    requirePlist(again.has_value());
    // Written once more, it is the same file: nothing is lost or changed past the first writing.
    requirePlist(PropertyList::toXml(*again) == xml);
    requirePlist(!PropertyList::toBinary(*value).isEmpty());
    return 0;
}
