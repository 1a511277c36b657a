// Feeds arbitrary text as an address to play, the way the player reads one, through the filter
// that decides what the media engine is given: only an http or https address or a file inside the
// allowed folder may come out, and nothing the engine could read as more than one address.
#include "media/MediaPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

// A bundle folder with one stream in it, and a file beside it that must stay out of reach.
struct Bundle
{
    QTemporaryDir dir;
    QString root;

    Bundle()
    {
        QDir(dir.path()).mkpath(QStringLiteral("bundle/media"));
        root = QFileInfo(dir.filePath(QStringLiteral("bundle"))).canonicalFilePath();
        for (const QString& name : {QStringLiteral("bundle/media/a.m3u8"), QStringLiteral("secret.txt")}) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt warns about every file name with a NUL in it; the fuzzer makes plenty.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Bundle bundle;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).trimmed();
    const QUrl url = text.startsWith(u'/') ? QUrl::fromLocalFile(text) : QUrl(text);
    const QString address = MediaPlayer::engineAddressFor(url, bundle.root);
    if (address.isEmpty())
        return 0;
    for (const QChar c : address)
        require(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    if (address.startsWith(u'/')) {
        require(address.startsWith(bundle.root + u'/'));
        require(QFileInfo(address).isFile());
    } else {
        const QUrl out(address, QUrl::StrictMode);
        require(out.isValid());
        require(out.scheme() == u"http" || out.scheme() == u"https");
        require(!out.host().isEmpty());
    }
    return 0;
}
