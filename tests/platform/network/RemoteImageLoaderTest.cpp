#include "FakePeer.h"
#include "HugePoster.h"
#include "ProcessMemory.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "base/Log.h"
#include "network/BoundedImageReader.h"
#include "network/RemoteImageLoader.h"
#include "views/ImageView.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// A picture that does not compress: about 4 bytes a pixel in PNG.
QByteArray noisePng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A JPEG of 64 x 64 pixels whose top half is one colour and bottom half another, each with a
// little noise, so that most of its bytes are picture data: a file cut short anywhere past its
// first quarter still decodes, as its top rows over grey.
QByteArray twoColourJpeg(const QColor& top, const QColor& bottom)
{
    QImage image(64, 64, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < 64; ++y) {
        const QColor colour = y < 32 ? top : bottom;
        for (int x = 0; x < 64; ++x) {
            const auto near = [&](int c) { return std::clamp(c + int(random.bounded(-12, 13)), 0, 255); };
            image.setPixelColor(x, y, QColor(near(colour.red()), near(colour.green()), near(colour.blue())));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

Reply imageReply(const QColor& color, int status = 200)
{
    Reply reply = Reply::text(pngOfColour(color), "image/png");
    reply.status = status;
    return reply;
}

QColor colourOf(const QPixmap& pixmap)
{
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
}

// What one view was shown, in order.
struct Shown
{
    std::vector<QColor> colours;
    RemoteImageLoader::Sink sink()
    {
        return [this](const QPixmap& pixmap) { colours.push_back(colourOf(pixmap)); };
    }
};

// The size, in device pixels, at which view draws a picture of the huge poster's size.
QSize drawnSizeOfHugePoster(const ImageView& view)
{
    const QSizeF drawn = ImageView::contentRect(view.contentMode(), QSizeF(hugePosterSide, hugePosterSide), view.bounds()).size();
    return (drawn * view.devicePixelRatioF()).toSize();
}

// The size of the huge poster decoded for view as it is now.
QSize hugePosterFor(const ImageView& view)
{
    return BoundedImageReader::decodedSize(QSize(hugePosterSide, hugePosterSide), RemoteImageLoader::pixelsFor(&view));
}

// What the process writes to standard error while it lives (the file behind it is a temporary
// one meanwhile).
class StandardErrorText
{
public:
    StandardErrorText() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        if (m_file && m_saved >= 0)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StandardErrorText()
    {
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
        if (m_file)
            std::fclose(m_file);
    }
    StandardErrorText(const StandardErrorText&) = delete;
    StandardErrorText& operator=(const StandardErrorText&) = delete;

    QString text() const
    {
        if (!m_file)
            return QStringLiteral("(not captured)");
        std::fflush(stderr);
        QByteArray bytes;
        char buffer[4096];
        std::rewind(m_file);
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
            bytes.append(buffer, qsizetype(n));
        return QString::fromLocal8Bit(bytes);
    }

private:
    FILE* m_file;
    int m_saved = -1;
};

class RemoteImageLoaderTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        peer = std::make_unique<FakePeer>();
        loader = std::make_unique<RemoteImageLoader>();
    }
    void TearDown() override
    {
        loader.reset();
        peer.reset();
        YarroTest::TearDown();
    }
    QUrl url(const QString& path) const { return QUrl(peer->url(path)); }
    // Runs the event loop until the loader has ended a fetch of url.
    bool waitForFetchOf(const QUrl& address, RemoteImageLoader* which = nullptr)
    {
        bool ended = false;
        auto connection = QObject::connect(which ? which : loader.get(), &RemoteImageLoader::fetchFinished,
                                           [&](const QUrl& done, bool) { ended = ended || done == address; });
        const bool ok = waitUntil([&] { return ended; });
        QObject::disconnect(connection);
        return ok;
    }

    std::unique_ptr<FakePeer> peer;
    std::unique_ptr<RemoteImageLoader> loader;
    const QPixmap placeholder = solidPixmap(Qt::gray);
};

TEST_F(RemoteImageLoaderTest, ThePlaceholderShowsAtOnceAndTheImageWhenItComes)
{
    peer->on("/poster.png", imageReply(Qt::red));
    QObject view;
    Shown shown;
    loader->load(&view, url("/poster.png"), shown.sink(), placeholder);
    ASSERT_EQ(shown.colours.size(), 1u);
    EXPECT_EQ(shown.colours[0], QColor(Qt::gray));
    ASSERT_TRUE(waitUntil([&] { return shown.colours.size() == 2; }));
    EXPECT_EQ(shown.colours[1], QColor(Qt::red));
    EXPECT_EQ(QFile(RemoteImageLoader::cacheFilePath(url("/poster.png"))).size(), pngOfColour(Qt::red).size());
    EXPECT_TRUE(RemoteImageLoader::cacheFilePath(url("/poster.png")).startsWith(dataRoot() + "/Library/Caches/images/"));

    // Held in memory now: the image at once, no placeholder, no request.
    Shown again;
    loader->load(&view, url("/poster.png"), again.sink(), placeholder);
    EXPECT_EQ(again.colours, std::vector<QColor>{QColor(Qt::red)});
    EXPECT_EQ(peer->requests().size(), 1);
}

TEST_F(RemoteImageLoaderTest, ASecondLoaderFindsTheImageOnDiskWithoutThePeer)
{
    peer->on("/poster.png", imageReply(Qt::blue));
    const QUrl address = url("/poster.png");
    QObject view;
    Shown first;
    loader->load(&view, address, first.sink(), placeholder);
    ASSERT_TRUE(waitUntil([&] { return first.colours.size() == 2; }));
    peer.reset();

    RemoteImageLoader second;
    Shown shown;
    second.load(&view, address, shown.sink(), placeholder);
    ASSERT_TRUE(waitUntil([&] { return shown.colours.size() == 2; }));
    EXPECT_EQ(shown.colours, (std::vector<QColor>{QColor(Qt::gray), QColor(Qt::blue)}));
}

TEST_F(RemoteImageLoaderTest, TheNewestRequestOfAViewWins)
{
    peer->on("/old.png", imageReply(Qt::red).withDelay(300));
    peer->on("/new.png", imageReply(Qt::green));
    QObject view;
    QObject other; // keeps the old fetch going to its end
    Shown shown;
    Shown otherShown;
    loader->load(&view, url("/old.png"), shown.sink(), placeholder);
    loader->load(&other, url("/old.png"), otherShown.sink(), placeholder);
    loader->load(&view, url("/new.png"), shown.sink(), placeholder);
    ASSERT_TRUE(waitUntil([&] { return otherShown.colours.size() == 2; }));
    EXPECT_EQ(otherShown.colours[1], QColor(Qt::red));
    EXPECT_EQ(shown.colours, (std::vector<QColor>{QColor(Qt::gray), QColor(Qt::gray), QColor(Qt::green)}));

    // Also when the newer request needs no fetch at all.
    peer->on("/late.png", imageReply(Qt::red).withDelay(200));
    QObject third;
    Shown thirdShown;
    loader->load(&view, url("/late.png"), shown.sink(), placeholder);
    loader->load(&third, url("/late.png"), thirdShown.sink(), placeholder);
    loader->load(&view, QUrl("ftp://example.com/x.png"), shown.sink(), placeholder);
    ASSERT_TRUE(waitUntil([&] { return thirdShown.colours.size() == 2; }));
    EXPECT_EQ(shown.colours.back(), QColor(Qt::gray));
}

TEST_F(RemoteImageLoaderTest, AtMostSixDownloadsRunAtOnceAndDroppedOnesAreNeverSent)
{
    const int count = 10;
    for (int i = 0; i < count; ++i)
        peer->on(QString("/p%1.png").arg(i), imageReply(QColor::fromHsv(i * 30, 200, 200)).withDelay(1500));
    std::vector<std::unique_ptr<QObject>> views;
    std::vector<Shown> shown(count);
    for (int i = 0; i < count; ++i) {
        views.push_back(std::make_unique<QObject>());
        loader->load(views.back().get(), url(QString("/p%1.png").arg(i)), shown[i].sink(), placeholder);
    }
    ASSERT_TRUE(waitUntil([&] { return peer->requests().size() >= RemoteImageLoader::maximumDownloads; }));
    // No answer has gone out yet, so nothing more may have been asked meanwhile.
    waitUntil([&] { return peer->requests().size() > RemoteImageLoader::maximumDownloads; }, 300);
    EXPECT_EQ(peer->requests().size(), RemoteImageLoader::maximumDownloads);
    EXPECT_EQ(loader->downloadsInFlight(), RemoteImageLoader::maximumDownloads);

    // A waiting request whose view goes is dropped before its turn; a running one is cut off.
    views[8].reset();
    views[0].reset();
    ASSERT_TRUE(waitUntil([&] {
        for (int i : {1, 2, 3, 4, 5, 6, 7, 9})
            if (shown[i].colours.size() != 2)
                return false;
        return true;
    }, 10000));
    QStringList asked;
    for (const RecordedRequest& request : peer->requests())
        asked.append(request.path);
    EXPECT_FALSE(asked.contains("/p8.png"));
    for (const char* waited : {"/p6.png", "/p7.png", "/p9.png"})
        EXPECT_TRUE(asked.contains(waited)) << waited;
    EXPECT_EQ(loader->downloadsInFlight(), 0);
}

// Posters that come a byte at a time never stall, so only the request deadline frees their
// download slots for the posters waiting behind them. The deadline runs on the program's clock
// from each download's sending.
TEST_F(RemoteImageLoaderTest, ADownloadEndsAtTheRequestDeadlineHoweverSlowlyItsBytesCome)
{
    setSetting("RequestDeadlineSeconds", "20");
    constexpr qint64 deadlineMs = 20000;
    const int count = RemoteImageLoader::maximumDownloads + 2;
    std::vector<QUrl> addresses;
    for (int i = 0; i < count; ++i) {
        const QString path = QString("/drip%1.png").arg(i);
        // A byte every 20 ms of real time: the whole picture would take minutes.
        peer->on(path, Reply::dripping(pngOfColour(Qt::red, QSize(256, 256)), 20, "image/png"));
        addresses.push_back(url(path));
    }
    QHash<QUrl, bool> ended; // address -> whether it brought a picture
    QObject::connect(loader.get(), &RemoteImageLoader::fetchFinished,
                     [&](const QUrl& address, bool gotImage) { ended.insert(address, gotImage); });
    std::vector<std::unique_ptr<QObject>> views;
    std::vector<Shown> shown(count);
    for (int i = 0; i < count; ++i) {
        views.push_back(std::make_unique<QObject>());
        loader->load(views.back().get(), addresses[i], shown[i].sink(), placeholder);
    }
    const int running = RemoteImageLoader::maximumDownloads;
    ASSERT_TRUE(waitUntil([&] { return peer->requests().size() == running; }));
    // The downloads running now, in whatever order their disk reads ended.
    std::vector<int> first;
    for (const RecordedRequest& request : peer->requests())
        first.push_back(request.path.mid(5).chopped(4).toInt());
    // Bytes are coming in on every slot.
    const qint64 taken = peer->bytesTaken();
    ASSERT_TRUE(waitUntil([&] { return peer->bytesTaken() > taken + 2 * running; }));

    advance(deadlineMs - 1);
    flushEvents();
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(peer->requests().size(), running) << "the others still wait for a slot";

    advance(1);
    ASSERT_TRUE(waitUntil([&] { return ended.size() == running && peer->requests().size() == count; }));
    for (int i : first) {
        EXPECT_EQ(ended.value(addresses[i], true), false) << i;
        EXPECT_EQ(shown[i].colours, std::vector<QColor>{QColor(Qt::gray)}) << i;
        EXPECT_FALSE(QFile::exists(RemoteImageLoader::cacheFilePath(addresses[i]))) << i;
    }
    EXPECT_EQ(loader->downloadsInFlight(), count - running);

    // The later ones have a deadline of their own, from their sending.
    advance(deadlineMs - 1);
    flushEvents();
    EXPECT_EQ(ended.size(), running);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return ended.size() == count; }));
    EXPECT_EQ(loader->downloadsInFlight(), 0);
    // The connections are closed: the peer's drip (a byte every 20 ms on each) stops.
    qint64 last = -1;
    QElapsedTimer unchanged;
    EXPECT_TRUE(waitUntil([&] {
        if (peer->bytesTaken() != last) {
            last = peer->bytesTaken();
            unchanged.start();
        }
        return unchanged.elapsed() >= 500;
    }));
}

// A picture cut short is neither shown nor kept, so the next request fetches it again whole:
// one whose peer closes the connection before the length it announced, also when the peer
// compresses it (decompressed on the way, a JPEG cut short would show its top rows over grey), and
// a JPEG cut before its end marker in a reply as long as it says (the server's file is cut, not the
// transfer), which the toolkit alone would show as its top rows over grey.
TEST_F(RemoteImageLoaderTest, APictureCutShortIsNeitherShownNorKept)
{
    const QByteArray jpeg = twoColourJpeg(Qt::red, Qt::blue);
    // A zlib stream: what "Content-Encoding: deflate" carries.
    const QByteArray deflated = qCompress(jpeg, 9).mid(4);
    const QByteArray withoutEnd = jpeg.left(jpeg.size() * 3 / 4);
    ASSERT_FALSE(QImage::fromData(withoutEnd).isNull()) << "the toolkit alone would show it";
    struct Case
    {
        const char* path;
        Reply cut;
    };
    const Case cases[] = {
        {"/cut.jpg", Reply::closedEarly(jpeg)},
        {"/deflated.jpg", Reply::closedEarly(deflated).withHeader("Content-Encoding", "deflate")},
        {"/without-end.jpg", Reply::text(withoutEnd, "image/jpeg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        peer->onSequence(c.path, {c.cut, Reply::text(jpeg, "image/jpeg")});
        const QUrl address = url(c.path);
        QObject view;
        Shown shown;
        loader->load(&view, address, shown.sink(), placeholder);
        ASSERT_TRUE(waitForFetchOf(address));
        EXPECT_EQ(shown.colours, std::vector<QColor>{QColor(Qt::gray)});
        EXPECT_FALSE(QFile::exists(RemoteImageLoader::cacheFilePath(address)));

        QPixmap whole;
        loader->load(&view, address, [&](const QPixmap& p) { whole = p; }, placeholder);
        ASSERT_TRUE(waitForFetchOf(address));
        EXPECT_EQ(peer->requestsTo(c.path).size(), 2);
        const QImage picture = whole.toImage();
        ASSERT_EQ(picture.size(), QSize(64, 64));
        EXPECT_LT(picture.pixelColor(32, 56).red(), 40) << "the bottom half is blue, not grey";
        EXPECT_GT(picture.pixelColor(32, 56).blue(), 200);
        QFile kept(RemoteImageLoader::cacheFilePath(address));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), jpeg);
    }
}

// A JPEG cut short before its end marker already on disk (kept by an earlier version) is not
// shown but fetched again.
TEST_F(RemoteImageLoaderTest, AJpegCutShortOnDiskIsFetchedAgain)
{
    const QByteArray jpeg = twoColourJpeg(Qt::red, Qt::blue);
    const QByteArray cut = jpeg.left(jpeg.size() * 3 / 4);
    QObject view;
    const QUrl other = url("/other.jpg");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(RemoteImageLoader::cacheFilePath(other)).path()));
    QFile old(RemoteImageLoader::cacheFilePath(other));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(cut);
    old.close();
    peer->on("/other.jpg", Reply::text(jpeg, "image/jpeg"));
    QPixmap fetched;
    loader->load(&view, other, [&](const QPixmap& p) { fetched = p; }, placeholder);
    ASSERT_TRUE(waitForFetchOf(other));
    EXPECT_EQ(peer->requestsTo("/other.jpg").size(), 1);
    EXPECT_GT(fetched.toImage().pixelColor(32, 56).blue(), 200);
}

// A picture whose length is not announced (sent in chunks, or ended by closing the connection) is
// counted as it comes: one byte past the most a download may bring, it is neither shown nor kept.
// The picture is a small PNG padded with bytes its reader never looks at, so that only its length
// tells the two cases apart.
TEST_F(RemoteImageLoaderTest, APictureWithoutAnnouncedLengthPastTheMostADownloadBringsIsNeitherShownNorKept)
{
    const QByteArray png = pngOfColour(Qt::red);
    for (const Reply::Framing framing : {Reply::Chunked, Reply::UntilClose}) {
        SCOPED_TRACE(framing == Reply::Chunked ? "chunked" : "until the connection closes");
        for (const qint64 length : {RemoteImageLoader::maximumDownloadBytes, RemoteImageLoader::maximumDownloadBytes + 1}) {
            SCOPED_TRACE(length);
            const QString path = QString("/open%1-%2.png").arg(int(framing)).arg(length);
            peer->on(path, Reply::text(png + QByteArray(length - png.size(), '\0'), "image/png").withFraming(framing));
            const QUrl address = url(path);
            QObject view;
            Shown shown;
            loader->load(&view, address, shown.sink(), placeholder);
            ASSERT_TRUE(waitForFetchOf(address, nullptr));
            const bool within = length <= RemoteImageLoader::maximumDownloadBytes;
            EXPECT_EQ(shown.colours.back(), within ? QColor(Qt::red) : QColor(Qt::gray));
            EXPECT_EQ(QFile::exists(RemoteImageLoader::cacheFilePath(address)), within);
        }
    }
}

TEST_F(RemoteImageLoaderTest, OnlyHttpAndHttpsAddressesAreFetched)
{
    const QUrl refused[] = {
        QUrl("file:///etc/passwd"),
        QUrl("ftp://127.0.0.1/x.png"),
        QUrl("data:image/png;base64,AAAA"),
        QUrl("javascript:alert(1)"),
        QUrl(),
        QUrl("http://"),
        QUrl("/relative/path.png"),
    };
    for (const QUrl& address : refused) {
        QObject view;
        Shown shown;
        loader->load(&view, address, shown.sink(), placeholder);
        EXPECT_EQ(shown.colours, std::vector<QColor>{QColor(Qt::gray)}) << address.toString().toStdString();
        EXPECT_FALSE(RemoteImageLoader::isLoadableUrl(address)) << address.toString().toStdString();
    }
    flushEvents();
    EXPECT_TRUE(peer->requests().isEmpty());
    EXPECT_TRUE(RemoteImageLoader::isLoadableUrl(QUrl("HTTPS://example.com/a.png")));
}

TEST_F(RemoteImageLoaderTest, ADestroyedViewGetsNothingMore)
{
    peer->on("/poster.png", imageReply(Qt::red).withDelay(200));
    auto view = std::make_unique<QObject>();
    QObject other;
    Shown shown;
    Shown otherShown;
    loader->load(view.get(), url("/poster.png"), shown.sink(), placeholder);
    loader->load(&other, url("/poster.png"), otherShown.sink(), placeholder);
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return otherShown.colours.size() == 2; }));
    EXPECT_EQ(shown.colours, std::vector<QColor>{QColor(Qt::gray)});

    // With nobody left waiting the fetch is given up.
    peer->on("/alone.png", imageReply(Qt::red).withDelay(200));
    auto lonely = std::make_unique<QObject>();
    Shown lonelyShown;
    QSignalSpy finished(loader.get(), &RemoteImageLoader::fetchFinished);
    loader->load(lonely.get(), url("/alone.png"), lonelyShown.sink(), placeholder);
    ASSERT_TRUE(peer->waitForRequests(2));
    lonely.reset();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(RemoteImageLoader::cacheFilePath(url("/poster.png"))); }));
    flushEvents();
    EXPECT_EQ(lonelyShown.colours.size(), 1u);
    EXPECT_FALSE(QFile::exists(RemoteImageLoader::cacheFilePath(url("/alone.png"))));
}

TEST_F(RemoteImageLoaderTest, AFailedOrNonImageReplyKeepsThePlaceholderAndCachesNothing)
{
    struct Case
    {
        const char* path;
        Reply reply;
    } cases[] = {
        {"/text.png", Reply::text("not an image")},
        {"/html.png", Reply::html("<html>moved</html>")},
        {"/missing.png", Reply::ofStatus(404)},
        {"/error-with-image.png", imageReply(Qt::red, 500)},
        {"/dropped.png", Reply::dropped()},
        {"/cut.png", Reply::closedEarly(pngOfColour(Qt::red, QSize(64, 64)))},
        {"/empty.png", Reply::empty()},
        // Replies of 3xx that are not followed: their body is a page of the server's, not the
        // picture.
        {"/choices.png", imageReply(Qt::red, 300)},
        {"/moved-nowhere.png", imageReply(Qt::red, 302)},
        {"/moved-to-a-file.png", imageReply(Qt::red, 302).withHeader("Location", "file:///etc/hostname")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        peer->on(c.path, c.reply);
        QObject view;
        Shown shown;
        loader->load(&view, url(c.path), shown.sink(), placeholder);
        ASSERT_TRUE(waitForFetchOf(url(c.path)));
        EXPECT_EQ(shown.colours, std::vector<QColor>{QColor(Qt::gray)});
        EXPECT_FALSE(QFile::exists(RemoteImageLoader::cacheFilePath(url(c.path))));
    }
}

// A PNG cut short: its decoder writes its complaint ("libpng error: Read Error") to standard error
// by itself, past Qt's logging. With the program's log handler that is a library's line like any
// other: nothing at the default level, on standard error with the debug lines.
TEST_F(RemoteImageLoaderTest, ADecodersComplaintsReachStandardErrorOnlyWithTheDebugLines)
{
    const QByteArray png = noisePng(64);
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    Log::installMessageHandler();
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        Log::setVerbose(false);
    });
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "with the debug lines" : "at the default level");
        const QString path = QStringLiteral("/cut-%1.png").arg(int(verbose));
        peer->on(path, Reply::text(png.left(png.size() / 2), "image/png"));
        Log::setVerbose(verbose);
        QString written;
        bool fetched = false;
        Shown shown;
        {
            const StandardErrorText standardError;
            QObject view;
            loader->load(&view, url(path), shown.sink(), placeholder);
            fetched = waitForFetchOf(url(path));
            written = standardError.text();
        }
        ASSERT_TRUE(fetched);
        EXPECT_EQ(shown.colours, std::vector<QColor>{QColor(Qt::gray)});
        if (verbose) {
            // A line of the log, under the category of what the libraries write there.
            EXPECT_TRUE(written.contains(QStringLiteral("stderr: libpng error: Read Error\n"))) << written.toStdString();
        } else {
            EXPECT_EQ(written.toStdString(), "");
        }
    }
}

TEST_F(RemoteImageLoaderTest, ClearingTheCacheFetchesAgain)
{
    peer->on("/poster.png", imageReply(Qt::red));
    QObject view;
    Shown shown;
    loader->load(&view, url("/poster.png"), shown.sink(), placeholder);
    ASSERT_TRUE(waitUntil([&] { return shown.colours.size() == 2; }));
    loader->clearCache();
    EXPECT_FALSE(QFile::exists(RemoteImageLoader::cacheFilePath(url("/poster.png"))));
    peer->on("/poster.png", imageReply(Qt::blue));
    Shown again;
    loader->load(&view, url("/poster.png"), again.sink(), placeholder);
    ASSERT_TRUE(waitUntil([&] { return again.colours.size() == 2; }));
    EXPECT_EQ(again.colours, (std::vector<QColor>{QColor(Qt::gray), QColor(Qt::blue)}));
    EXPECT_EQ(peer->requests().size(), 2);
}

TEST_F(RemoteImageLoaderTest, TheDiskCacheLimitIsASettingInMegabytes)
{
    EXPECT_EQ(RemoteImageLoader::diskCacheLimit(), 200LL * 1024 * 1024);
    for (const char* unusable : {"", "lots", "0", "-3", "1.5"}) {
        setSetting("ImageCacheMegabytes", unusable);
        EXPECT_EQ(RemoteImageLoader::diskCacheLimit(), 200LL * 1024 * 1024) << unusable;
    }
    setSetting("ImageCacheMegabytes", " 1 ");
    EXPECT_EQ(RemoteImageLoader::diskCacheLimit(), 1024 * 1024);
    setSetting("ImageCacheMegabytes", "99999999999999999");
    EXPECT_GT(RemoteImageLoader::diskCacheLimit(), 0);
}

TEST_F(RemoteImageLoaderTest, TheOldestFilesGoWhenTheDiskCachePassesItsLimit)
{
    setSetting("ImageCacheMegabytes", "1");
    const QString folder = dataRoot() + "/Library/Caches/images";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Five older pictures of 300 KiB, named against their age: "e" is the oldest.
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList names{"e", "d", "c", "b", "a"};
    for (int i = 0; i < names.size(); ++i) {
        QFile file(folder + "/" + names[i]);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300 * 1024, 'x'));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-50 + 10 * i), QFileDevice::FileModificationTime));
    }
    auto present = [&] {
        QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        left.removeIf([](const QString& name) { return name.size() > 1; });
        return left;
    };
    auto folderBytes = [&] {
        qint64 total = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            total += file.size();
        return total;
    };

    // A small picture takes the folder past 1 MiB: the two oldest go, the new one stays.
    peer->on("/small.png", imageReply(Qt::red));
    QObject view;
    Shown shown;
    loader->load(&view, url("/small.png"), shown.sink(), placeholder);
    ASSERT_TRUE(waitForFetchOf(url("/small.png")));
    EXPECT_EQ(present(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(QFile::exists(RemoteImageLoader::cacheFilePath(url("/small.png"))));
    EXPECT_LE(folderBytes(), 1024 * 1024);

    // A large one, counted on top of what the loader already knows is there.
    const QByteArray large = noisePng(300);
    ASSERT_GT(large.size(), 160 * 1024);
    ASSERT_LT(large.size(), 440 * 1024);
    peer->on("/large.png", Reply::text(large, "image/png"));
    loader->load(&view, url("/large.png"), shown.sink(), placeholder);
    ASSERT_TRUE(waitForFetchOf(url("/large.png")));
    EXPECT_EQ(present(), (QStringList{"a", "b"}));
    EXPECT_TRUE(QFile::exists(RemoteImageLoader::cacheFilePath(url("/large.png"))));
    EXPECT_TRUE(QFile::exists(RemoteImageLoader::cacheFilePath(url("/small.png"))));
    EXPECT_LE(folderBytes(), 1024 * 1024);
}

TEST_F(RemoteImageLoaderTest, AnImageViewIsFilledThroughTheSharedLoader)
{
    peer->on("/view.png", imageReply(Qt::magenta));
    ImageView view;
    RemoteImageLoader::setImageWithUrl(&view, url("/view.png"), placeholder);
    EXPECT_EQ(colourOf(view.image()), QColor(Qt::gray));
    ASSERT_TRUE(waitUntil([&] { return colourOf(view.image()) == QColor(Qt::magenta); }));
    RemoteImageLoader::shared().clearMemoryCache();
}

// A list of posters from a server that sends each at 5600 x 5600 pixels (125 MB decoded whole),
// in a window drawn at twice its points: each view holds its picture at the size it draws it,
// and the process stays small. The disk keeps the file as it came.
TEST_F(RemoteImageLoaderTest, AListOfHugePostersHoldsEachAtTheSizeItIsDrawn)
{
    const QByteArray poster = hugePosterPng();
    ASSERT_GT(poster.size(), 50 * 1024);
    ASSERT_LT(poster.size(), 200 * 1024);
    Window* w = window();
    const auto restoreScale = qScopeGuard([screen = w->windowHandle()->screen()] { DisplayScale::restore(screen); });
    // The window made twice the canvas in pixels: it draws at twice its points.
    w->resize(w->canvas()->size() * 2);
    ASSERT_TRUE(waitUntil([&] { return w->canvas()->devicePixelRatioF() == 2.0; }));
    constexpr int count = 16;
    for (int i = 0; i < count; ++i)
        peer->on(QStringLiteral("/poster/%1.png").arg(i), Reply::text(poster, "image/png"));

    const double before = ProcessMemory::residentMegabytes();
    std::vector<ImageView*> views;
    for (int i = 0; i < count; ++i) {
        auto* view = new ImageView(QRectF((i % 6) * 105, (i / 6) * 120, 100, 140), w->canvas());
        view->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        view->show();
        RemoteImageLoader::setImageWithUrl(view, url(QStringLiteral("/poster/%1.png").arg(i)), placeholder);
        views.push_back(view);
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(views.begin(), views.end(), [&](ImageView* v) { return v->image().width() > placeholder.width(); });
        },
        120000));
    const double grown = ProcessMemory::residentMegabytes() - before;

    for (ImageView* view : views) {
        ASSERT_EQ(view->devicePixelRatioF(), 2.0);
        EXPECT_EQ(view->image().size(), drawnSizeOfHugePoster(*view)) << "280 x 280 for a view of 100 x 140 points";
        const QImage picture = view->image().toImage();
        EXPECT_EQ(picture.pixelColor(int(0.2 * picture.width()), int(0.8 * picture.height())),
                  hugePosterColourAt(QPointF(0.2, 0.8)));
    }
    if (ProcessMemory::followsTheProgram()) {
        EXPECT_LT(grown, 150) << "megabytes more with " << count << " huge posters on show";
    }
    QFile kept(RemoteImageLoader::cacheFilePath(url("/poster/0.png")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), poster);
    RemoteImageLoader::shared().clearMemoryCache();
}

// Each huge poster is read whole on a worker and scaled down: once the posters are gone, the
// memory those reads took is given back to the system, not kept by the workers for later.
TEST_F(RemoteImageLoaderTest, TheMemoryOfReadingHugePostersIsGivenBack)
{
    const QByteArray poster = hugePosterPng();
    constexpr int count = 8;
    for (int i = 0; i < count; ++i)
        peer->on(QStringLiteral("/poster/%1.png").arg(i), Reply::text(poster, "image/png"));
    // A running program has freed large blocks before (a picture, a window's backing store),
    // after which the C library takes blocks up to that size from the heap of the thread that
    // asks, unless told otherwise.
    {
        QByteArray block(31 * 1024 * 1024, 'x');
        volatile char last = block.back();
        (void)last;
    }
    const double before = ProcessMemory::residentMegabytes();
    {
        std::vector<std::unique_ptr<QObject>> views;
        std::vector<QPixmap> shown(count);
        for (int i = 0; i < count; ++i) {
            views.push_back(std::make_unique<QObject>());
            loader->load(views.back().get(), url(QStringLiteral("/poster/%1.png").arg(i)),
                         [&shown, i](const QPixmap& p) { shown[i] = p; }, placeholder, QSize(240, 336));
        }
        ASSERT_TRUE(waitUntil([&] { return std::all_of(shown.begin(), shown.end(), [](const QPixmap& p) { return p.width() == 336; }); },
                              120000));
        loader->clearMemoryCache();
    }
    flushEvents();
    const double kept = ProcessMemory::residentMegabytes() - before;
    if (ProcessMemory::followsTheProgram()) {
        EXPECT_LT(kept, 16) << "megabytes still held after " << count << " huge posters have come and gone";
    }
}

// A list cell is filled before it is laid out: at the size it had before (a reused cell) or at
// none (a new one). Its picture is decoded once, for the size it is laid out at.
TEST_F(RemoteImageLoaderTest, AViewLaidOutAfterItsRequestIsDecodedOnceForItsFinalSize)
{
    peer->on("/poster.png", Reply::text(hugePosterPng(), "image/png"));
    for (const QRectF& before : {QRectF(), QRectF(0, 0, 10, 14), QRectF(0, 0, 400, 560)}) {
        SCOPED_TRACE(before.width());
        RemoteImageLoader::shared().clearMemoryCache();
        QSignalSpy fetches(&RemoteImageLoader::shared(), &RemoteImageLoader::fetchFinished);
        ImageView view(before);
        view.setContentMode(ImageView::ContentMode::ScaleAspectFill);
        RemoteImageLoader::setImageWithUrl(&view, url("/poster.png"), placeholder);
        view.setFrame(QRectF(0, 0, 100, 140));
        ASSERT_TRUE(waitUntil([&] { return view.image().width() > placeholder.width(); }, 30000));
        flushEvents();
        EXPECT_EQ(view.image().size(), hugePosterFor(view));
        EXPECT_EQ(fetches.size(), 1);
    }
    EXPECT_EQ(peer->requests().size(), 1) << "then read from the disk";
    RemoteImageLoader::shared().clearMemoryCache();
}

// A picture decoded for a small place serves places as small at once; a larger place, or a view
// that grows, shows it until it has been decoded again larger, from the disk.
TEST_F(RemoteImageLoaderTest, APictureIsDecodedAgainForALargerPlaceOrAViewThatGrows)
{
    peer->on("/poster.png", Reply::text(hugePosterPng(), "image/png"));
    // Shown in the window: a hidden view hears of its new size only when it is shown.
    ImageView small(QRectF(0, 0, 50, 70), window()->canvas());
    small.show();
    small.setContentMode(ImageView::ContentMode::ScaleAspectFit);
    RemoteImageLoader::setImageWithUrl(&small, url("/poster.png"), placeholder);
    ASSERT_TRUE(waitUntil([&] { return small.image().width() > placeholder.width(); }, 30000));
    const QPixmap first = small.image();
    EXPECT_EQ(first.size(), hugePosterFor(small));

    ImageView asSmall(QRectF(0, 0, 40, 56));
    RemoteImageLoader::setImageWithUrl(&asSmall, url("/poster.png"), placeholder);
    EXPECT_EQ(asSmall.image().cacheKey(), first.cacheKey()) << "at once, from memory";

    ImageView large(QRectF(0, 0, 200, 280));
    RemoteImageLoader::setImageWithUrl(&large, url("/poster.png"), placeholder);
    EXPECT_EQ(large.image().cacheKey(), first.cacheKey()) << "the smaller picture, not the placeholder";
    ASSERT_TRUE(waitUntil([&] { return large.image().size() == hugePosterFor(large); }, 30000));

    // Not served from memory now: decoded from the disk for the view's new size.
    RemoteImageLoader::shared().clearMemoryCache();
    small.setFrame(QRectF(0, 0, 150, 210));
    EXPECT_EQ(small.image().cacheKey(), first.cacheKey()) << "kept until the larger one comes";
    ASSERT_TRUE(waitUntil([&] { return small.image().size() == hugePosterFor(small); }, 30000));
    EXPECT_EQ(peer->requests().size(), 1);

    // One that shrinks keeps what it has.
    const qint64 kept = small.image().cacheKey();
    small.setFrame(QRectF(0, 0, 20, 28));
    flushEvents();
    EXPECT_EQ(small.image().cacheKey(), kept);
    RemoteImageLoader::shared().clearMemoryCache();
}

// A view that grows asks for a larger picture; one that shrinks again before it is read gets a
// smaller one than memory holds already. That smaller one is shown in it, but memory keeps the
// larger: a view of the first size is served that at once, not the smaller picture.
TEST_F(RemoteImageLoaderTest, ASmallerPictureNeverTakesTheMemoryPlaceOfALargerOne)
{
    peer->on("/poster.png", Reply::text(hugePosterPng(), "image/png"));
    ImageView view(QRectF(0, 0, 100, 140), window()->canvas());
    view.show();
    view.setContentMode(ImageView::ContentMode::ScaleAspectFit);
    RemoteImageLoader::setImageWithUrl(&view, url("/poster.png"), placeholder);
    ASSERT_TRUE(waitUntil([&] { return view.image().width() > placeholder.width(); }, 30000));
    const QPixmap first = view.image();
    ASSERT_EQ(first.size(), hugePosterFor(view));

    view.setFrame(QRectF(0, 0, 200, 280));
    view.setFrame(QRectF(0, 0, 20, 28));
    ASSERT_TRUE(waitUntil([&] { return view.image().size() == hugePosterFor(view); }, 30000));
    ASSERT_LT(view.image().width(), first.width());

    ImageView asLarge(QRectF(0, 0, 100, 140));
    RemoteImageLoader::setImageWithUrl(&asLarge, url("/poster.png"), placeholder);
    EXPECT_EQ(asLarge.image().cacheKey(), first.cacheKey()) << "at once, from memory";
    EXPECT_EQ(peer->requests().size(), 1);
    RemoteImageLoader::shared().clearMemoryCache();
}

// A request that names its place (the banner's pages) gets a picture for it; one without a place
// gets one no larger than the whole window.
TEST_F(RemoteImageLoaderTest, ARequestGetsAPictureForThePixelsItNames)
{
    peer->on("/banner.png", Reply::text(hugePosterPng(), "image/png"));
    peer->on("/anywhere.png", Reply::text(hugePosterPng(), "image/png"));
    QObject banner;
    QObject elsewhere;
    QPixmap forBanner;
    QPixmap forAnywhere;
    loader->load(&banner, url("/banner.png"), [&](const QPixmap& p) { forBanner = p; }, QPixmap(), QSize(600, 150));
    loader->load(&elsewhere, url("/anywhere.png"), [&](const QPixmap& p) { forAnywhere = p; });
    ASSERT_TRUE(waitUntil([&] { return !forBanner.isNull() && !forAnywhere.isNull(); }, 30000));
    EXPECT_EQ(forBanner.size(), QSize(600, 600));
    EXPECT_EQ(forAnywhere.size(), BoundedImageReader::largestPicture());
}

} // namespace
