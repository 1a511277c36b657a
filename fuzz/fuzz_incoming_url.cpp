// Feeds arbitrary text as an address another application opens the program with, the way the
// program's entry reads it from its command line, and hands it to the sharing component.
#include "network/SocialShare.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QUrl& url : {QUrl(QString::fromUtf8(bytes), QUrl::StrictMode), QUrl::fromEncoded(bytes)}) {
        if (url.isValid() && !url.scheme().isEmpty())
            (void)SocialShare::shared().handleOpenURL(url);
    }
    return 0;
}
