// Feeds arbitrary bytes to the GB 18030 decoding of the regional live source's pages: it must
// never crash, and what it gives must be text that encodes again.
#include "NetWorkRequest.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> text = NetWorkRequest::shareNetWorkRequest()->gb2312toUtf8(bytes);
    if (text && text->toUtf8().isEmpty() != bytes.isEmpty())
        abort();
    return 0;
}
