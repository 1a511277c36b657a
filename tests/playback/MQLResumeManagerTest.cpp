// The resumable downloader against a loopback peer that serves a file with byte ranges, and
// misbehaves on request.
#include "MQLResumeManager.h"

#include "FakePeer.h"
#include "TestWait.h"
#include "WriteFailure.h"
#include "YarroTest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Fills the bytes from a generator seeded with seed, so the same seed always gives the same
// content. The fixture's 307200-byte file uses seed 17, and a changed remote file uses seed 99, so
// the two differ.
QByteArray someBytes(qsizetype size, quint32 seed)
{
    // Uninitialized skips zero-filling, since the loop overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    // A hex digest, so a failed comparison prints two short strings rather than 300 KiB of bytes.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, and the tests compare that like any other
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate matters here: writing a shorter prefix over an earlier file must leave exactly that
    // prefix on disk.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// Serves one file at /file.bin with single byte ranges ("bytes=N-"), version tags and If-Range,
// or as it is told to misbehave.
struct RangeFile
{
    // Every mode serves the same content and changes only the status, headers or delivery. The
    // ETag header is sent in every mode whenever etag is set.
    enum Mode {
        Ranges,         // 206 for a range, 416 past the end
        IgnoreRange,    // always 200 with the whole file
        CutShort,       // the answer stops half-way and the connection closes
        Hold,           // the answer's body waits for the test to trickle it
        BadRange,       // 206 with a Content-Range that does not read
        Status,         // answers `status` with a small body
        EmptyRefusal,   // 416 without a body
    };

    QByteArray content;
    QByteArray etag;  // none when empty
    Mode mode = Ranges;
    // Read only in Status mode; HowEachRefusalEnds sets it for each case.
    int status = 500;

    // Answers 206 for a Range of "bytes=N-" whose If-Range is absent or matches, and 200 with the
    // whole file otherwise. For 307200 bytes and "bytes=1000-", Content-Range is "bytes
    // 1000-307199/307200" and the body is 306200 bytes.
    Reply operator()(const RecordedRequest& request) const
    {
        const qint64 size = content.size();
        Reply reply;
        reply.contentType = "application/octet-stream";
        if (!etag.isEmpty())
            reply = reply.withHeader("ETag", etag);
        if (mode == Status) {
            reply.status = status;
            reply.body = "refused";
            return reply;
        }
        // Only an open-ended single range matches; any other Range value falls through to a 200
        // with the whole file. The pattern is static, so it is compiled once.
        static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d+)-$"));
        const auto match = pattern.match(QString::fromLatin1(request.header("Range")));
        const QByteArray ifRange = request.header("If-Range");
        // An If-Range that differs from the current tag makes the range ignored, so the whole file
        // is sent. This happens when the tag has moved from "v1" to "v2".
        const bool sameFile = ifRange.isEmpty() || ifRange == etag;
        qint64 from = 0;
        if (match.hasMatch() && sameFile && mode != IgnoreRange)
            from = match.captured(1).toLongLong();
        if (match.hasMatch() && sameFile && mode != IgnoreRange) {
            if (from >= size || mode == EmptyRefusal) {
                reply.status = 416;
                reply.body = mode == EmptyRefusal ? QByteArray() : QByteArray("not satisfiable");
                return reply.withHeader("Content-Range", "bytes */" + QByteArray::number(size));
            }
            reply.status = 206;
            // BadRange drops the end and the total, giving for example "bytes 1000", from which no
            // total can be read.
            reply = reply.withHeader("Content-Range", mode == BadRange
                                                          ? QByteArray("bytes " + QByteArray::number(from))
                                                          : "bytes " + QByteArray::number(from) + '-'
                                                                + QByteArray::number(size - 1) + '/'
                                                                + QByteArray::number(size));
        }
        // from stays 0 unless a range was honoured, so the 200 answers carry the whole content.
        reply.body = content.mid(from);
        if (mode == CutShort)
            reply.kind = Reply::CloseEarly;
        if (mode == Hold)
            reply.kind = Reply::Held;
        return reply;
    }
};


// Each test gets a fresh peer and a 300 KiB file under dataRoot. The callbacks only count and
// record; the tests read those records after waiting.
class MQLResumeManagerTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        file.content = someBytes(300 * 1024, 17);
        // The handler reads file at request time, so a test can change content, etag or mode
        // between starts.
        peer.on(QStringLiteral("/file.bin"), [this](const RecordedRequest& r) { return file(r); });
        target = dataRoot() + QStringLiteral("/video.mp4");
        // Makes the folder for target; the target file itself is left for the manager to make.
        QDir().mkpath(dataRoot());
    }
    void TearDown() override
    {
        // Managers go before the base TearDown, while the peer and the lists their callbacks write
        // to still exist.
        managers.clear();
        YarroTest::TearDown();
    }

    // Builds a manager whose callbacks record a success, each error and each (received, total)
    // pair. Every manager is kept until TearDown, so pointers from earlier loop cases stay valid.
    MQLResumeManager* manager(const QUrl& url)
    {
        auto* made = MQLResumeManager::resumeManagerWithURL(
            url, target,
            [this] {
                // &= keeps the flag false once any callback has run off the application's main
                // thread.
                onMainThread &= QThread::currentThread() == qApp->thread();
                ++successes;
            },
            [this](const MQLResumeManager::Error& error) {
                onMainThread &= QThread::currentThread() == qApp->thread();
                failures.append(error);
            },
            [this](qint64 received, qint64 total) {
                onMainThread &= QThread::currentThread() == qApp->thread();
                progress.append({received, total});
            });
        managers.emplace_back(made);
        return made;
    }
    MQLResumeManager* manager() { return manager(QUrl(peer.url(QStringLiteral("/file.bin")))); }
    // Each finished run adds exactly one here, whether it succeeded or failed.
    int ends() const { return successes + int(failures.size()); }
    // count is cumulative because the counters are not reset between starts, so a second start on
    // the same fixture waits for 2.
    bool waitForEnd(int count = 1) { return waitUntil([&] { return ends() >= count; }, 30000); }

    FakePeer peer;
    RangeFile file;
    QString target;
    int successes = 0;
    QList<MQLResumeManager::Error> failures;
    QList<QPair<qint64, qint64>> progress;
    bool onMainThread = true;
    std::vector<std::unique_ptr<MQLResumeManager>> managers;
};

TEST_F(MQLResumeManagerTest, AFreshDownloadMakesTheFileWhole)
{
    MQLResumeManager* download = manager();
    download->start();
    // start() makes the empty target at once, with no read or write permission for others.
    EXPECT_TRUE(QFile::exists(target)) << "made before anything arrives";
    EXPECT_EQ(QFile(target).size(), 0);
    EXPECT_EQ(QFile(target).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
    ASSERT_EQ(peer.requests().size(), 1);
    // A fresh download sends its one request with no Range header.
    EXPECT_TRUE(peer.requests().first().header("Range").isEmpty());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), (QPair<qint64, qint64>{file.content.size(), file.content.size()}));
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(download->isDownloading());
    // The note beside target exists only while a download is unfinished.
    EXPECT_FALSE(QFile::exists(MQLResumeManager::notePathFor(target))) << "nothing left beside a finished file";
}

TEST_F(MQLResumeManagerTest, BytesAlreadyThereAreAskedForNoMore)
{
    writeAll(target, file.content.left(1000));
    manager()->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(successes, 1);
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.requests().first().header("Range"), "bytes=1000-");
    ASSERT_FALSE(progress.isEmpty());
    // Bytes already on disk count as received, so the first report is above 1000. Its total is the
    // whole 307200 bytes, not the 306200 still to come.
    EXPECT_GT(progress.first().first, 1000) << "counted from the bytes already there";
    EXPECT_EQ(progress.first().second, file.content.size());
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

TEST_F(MQLResumeManagerTest, APeerThatIgnoresTheRangeHasTheFileStartedAgain)
{
    writeAll(target, file.content.left(1000));
    // The peer answers 200 with the whole file despite "bytes=1000-". The manager must replace the
    // file, since appending would give 308200 bytes.
    file.mode = RangeFile::IgnoreRange;
    manager()->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(peer.requests().first().header("Range"), "bytes=1000-");
    EXPECT_EQ(readAll(target).size(), file.content.size());
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

TEST_F(MQLResumeManagerTest, HowEachRefusalEnds)
{
    // local bytes of the file are on disk before the start. A failureCode of 0 means a success is
    // expected; completeProgress means the only progress report must be {whole, whole}.
    struct Case
    {
        const char* what;
        qsizetype local;  // bytes of the file already there
        RangeFile::Mode mode;
        int status;
        int failureCode;  // 0: success
        bool completeProgress;
    };
    const qsizetype whole = 300 * 1024;
    const Case cases[] = {
        {"416 for a file that has every byte", whole, RangeFile::Ranges, 0, 0, true},
        {"416 without a body, for a complete file", whole, RangeFile::EmptyRefusal, 0, 0, true},
        {"416 for a file that is not complete", 1000, RangeFile::EmptyRefusal, 0, 416, false},
        {"500", 0, RangeFile::Status, 500, 500, false},
        {"404 while resuming", 1000, RangeFile::Status, 404, 404, false},
        {"403", 0, RangeFile::Status, 403, 403, false},
    };
    // Counters are reset per case, and writeAll replaces whatever the previous case left in
    // target.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(target, file.content.left(c.local));
        file.mode = c.mode;
        file.status = c.status;
        successes = 0;
        failures.clear();
        progress.clear();
        MQLResumeManager* download = manager();
        download->start();
        ASSERT_TRUE(waitForEnd());
        if (c.failureCode == 0) {
            EXPECT_EQ(successes, 1);
        } else {
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures.first().code, c.failureCode);
            // The manager keeps the error after reporting it.
            EXPECT_EQ(download->error()->code, c.failureCode);
            if (c.failureCode == 416) {
                EXPECT_EQ(failures.first().domain, peer.url(QStringLiteral("/file.bin")));
                EXPECT_EQ(failures.first().userInfo.value(QStringLiteral("Content-Range")).toString(),
                          QStringLiteral("bytes */%1").arg(whole));
            }
        }
        if (c.completeProgress) {
            EXPECT_EQ(progress, (QList<QPair<qint64, qint64>>{{whole, whole}}));
        }
        // Whatever the outcome, the target is left exactly as it was before the start.
        EXPECT_EQ(readAll(target), file.content.left(c.local)) << "nothing written";
    }
}

TEST_F(MQLResumeManagerTest, AContentRangeThatDoesNotReadLeavesTheTotalUnknown)
{
    writeAll(target, file.content.left(1000));
    file.mode = RangeFile::BadRange;
    MQLResumeManager* download = manager();
    download->start();
    ASSERT_TRUE(waitForEnd());
    // "bytes 1000" gives no total, so totalContentLength stays 0, yet the body is still appended
    // after the first 1000 bytes.
    EXPECT_EQ(download->totalContentLength(), 0);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

TEST_F(MQLResumeManagerTest, CancelReportsNothingAndALaterStartGoesOn)
{
    // Hold lets the test decide how much body reaches the manager before it cancels.
    file.mode = RangeFile::Hold;
    MQLResumeManager* download = manager();
    download->start();
    ASSERT_TRUE(peer.waitForRequests(1));
    // Retried until the peer accepts the 64 KiB trickle.
    ASSERT_TRUE(waitUntil([&] { return peer.trickle(64 * 1024); }));
    ASSERT_TRUE(waitUntil([&] { return download->totalReceivedContentLength() >= 64 * 1024; }));
    download->cancel();
    EXPECT_FALSE(download->isDownloading());
    // Body sent after the cancel must be neither written nor reported.
    peer.trickle(64 * 1024);
    // A fixed 300 ms pause; this condition never holds.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(ends(), 0);
    const QByteArray partial = readAll(target);
    // The file holds exactly what was counted, and it is a prefix of the remote file.
    EXPECT_EQ(partial.size(), download->totalReceivedContentLength());
    EXPECT_EQ(partial, file.content.left(partial.size()));

    file.mode = RangeFile::Ranges;
    download->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(successes, 1);
    // The second start resumes from the partial file's size.
    EXPECT_EQ(peer.requests().last().header("Range"), "bytes=" + QByteArray::number(partial.size()) + "-");
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

TEST_F(MQLResumeManagerTest, ADroppedConnectionFailsAndTheNextStartFinishes)
{
    file.mode = RangeFile::CutShort;
    MQLResumeManager* download = manager();
    download->start();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().domain, "network");
    const QByteArray partial = readAll(target);
    EXPECT_GT(partial.size(), 0);
    EXPECT_EQ(partial, file.content.left(partial.size()));
    // The note stays beside the partial file so that a later start can resume it.
    EXPECT_TRUE(QFile::exists(MQLResumeManager::notePathFor(target)));

    // The same manager again: the earlier failure does not stick to the new download.
    file.mode = RangeFile::Ranges;
    download->start();
    // 2, because the first failure still counts in ends().
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(download->error().has_value());
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

TEST_F(MQLResumeManagerTest, AChangedRemoteFileIsFetchedWholeAgain)
{
    struct Case
    {
        const char* what;
        QByteArray etag;
        qsizetype newSize;
    };
    const Case cases[] = {
        {"tagged: the peer answers the whole new file", "\"v1\"", 200 * 1024},
        {"untagged: the size tells", "", 400 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file on disk.
        QFile::remove(target);
        successes = 0;
        failures.clear();
        file.content = someBytes(300 * 1024, 17);
        file.etag = c.etag;
        file.mode = RangeFile::CutShort;
        // This first run is cut short, leaving a partial file and a note that belong to the old
        // content.
        manager()->start();
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(failures.size(), 1);
        ASSERT_GT(QFile(target).size(), 0);

        // The file changes on the peer before the download goes on, in a new run of the program.
        file.content = someBytes(c.newSize, 99);
        // The tag changes along with the content; the untagged case has no tag at all.
        file.etag = c.etag.isEmpty() ? QByteArray() : QByteArray("\"v2\"");
        file.mode = RangeFile::Ranges;
        // Cleared so that first() below is the resuming request.
        peer.clearRequests();
        manager()->start();
        ASSERT_TRUE(waitForEnd(2));
        EXPECT_EQ(successes, 1);
        if (!c.etag.isEmpty()) {
            // The resume sends the old tag as If-Range; it differs from "v2", so the peer answers
            // 200 with the whole new file.
            EXPECT_EQ(peer.requests().first().header("If-Range"), c.etag);
        }
        EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
    }
}

// A disk that fills up part way through: the download fails and says why, the file keeps what
// the disk took as the start of the remote file, and once there is room the next start ends it.
TEST_F(MQLResumeManagerTest, AFullDiskFailsTheDownloadAndSaysWhy)
{
    // The disk takes 102400 bytes before writes start failing.
    constexpr qint64 room = 100 * 1024;
    MQLResumeManager* download = manager();
    {
        // The failure is scoped to this block; the second start below runs after the block has
        // ended.
        WriteFailure full(WriteFailure::DiskFull, room);
        download->start();
        // Not asserted inside the block, so no assertion can return before the block ends.
        waitForEnd();
    }
    ASSERT_EQ(ends(), 1);
    EXPECT_EQ(successes, 0);
    ASSERT_EQ(failures.size(), 1);
    const MQLResumeManager::Error& error = failures.first();
    EXPECT_EQ(error.domain, "file");
    // The system's own words for a write past the size limit, as for a full disk.
    const QString cause = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_TRUE(error.description.contains(cause)) << error.description.toStdString();
    EXPECT_FALSE(error.description.contains("Unknown error")) << error.description.toStdString();
    const QByteArray partial = readAll(target);
    // The file holds exactly what the disk took, 102400 bytes, all of it a prefix of the remote
    // file.
    EXPECT_EQ(partial.size(), room);
    EXPECT_EQ(partial, file.content.left(partial.size()));
    EXPECT_EQ(download->totalReceivedContentLength(), partial.size());
    EXPECT_TRUE(QFile::exists(MQLResumeManager::notePathFor(target)));

    download->start();
    ASSERT_TRUE(waitForEnd(2));
    EXPECT_EQ(successes, 1);
    // The next start resumes with "bytes=102400-".
    EXPECT_EQ(peer.requests().last().header("Range"), "bytes=" + QByteArray::number(room) + "-");
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

TEST_F(MQLResumeManagerTest, OnlyWebAddressesAreFetched)
{
    // A real local file, so the file address points at something that exists.
    const QString local = dataRoot() + QStringLiteral("/secret.txt");
    writeAll(local, "not to be copied");
    const QString addresses[] = {
        QUrl::fromLocalFile(local).toString(),
        QStringLiteral("ftp://127.0.0.1:%1/file.bin").arg(peer.port()),
        QStringLiteral("data:text/plain,hello"),
        QStringLiteral("http://"),
        QString(),
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        failures.clear();
        MQLResumeManager* download = manager(QUrl(address));
        download->start();
        // Each refused address still ends through the failure callback.
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(failures.size(), 1);
        // A refused address leaves no target behind.
        EXPECT_FALSE(QFile::exists(target));
    }
    // No address reached the peer, not even the ftp one on the peer's own port.
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(MQLResumeManagerTest, AFileThatCannotBeMadeFailsWithoutFetching)
{
    // The folder does not exist and the manager does not make it, so the target cannot be created.
    target = dataRoot() + QStringLiteral("/no/such/folder/video.mp4");
    manager()->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().domain, "file");
    // Creating the target comes before any request, so this failure sends nothing.
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(MQLResumeManagerTest, ASecondStartWhileDownloadingIsRefused)
{
    file.mode = RangeFile::Hold;
    MQLResumeManager* download = manager();
    download->start();
    download->start();
    ASSERT_TRUE(peer.waitForRequests(1));
    waitUntil([] { return false; }, 300);
    // The second start sent no second request.
    EXPECT_EQ(peer.requests().size(), 1);
    // Sends the held body in 64 KiB steps, with a 10 ms pause between, until trickle returns
    // false.
    while (peer.trickle(64 * 1024))
        waitUntil([] { return false; }, 10);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

// A download killed at an arbitrary moment leaves a partial file that only holds a prefix of the
// remote file, and a later start makes it whole.
TEST_F(MQLResumeManagerTest, AKilledDownloadLeavesAFileThatResumesWhole)
{
    file.mode = RangeFile::Hold;
    QProcess child;
    // The download runs in a separate process, so killing it leaves the test process running.
    child.setProgram(QStringLiteral(YARRO_RESUME_DOWNLOAD_CHILD));
    child.setArguments({peer.url(QStringLiteral("/file.bin")), target});
    child.start();
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(peer.waitForRequests(1, 30000));
    ASSERT_TRUE(waitUntil([&] { return peer.trickle(100 * 1024); }));
    // Waits until at least 50 KiB of the 100 KiB sent is on disk, so the kill falls in a running
    // download.
    ASSERT_TRUE(waitUntil([&] { return QFile(target).size() >= 50 * 1024; }, 30000));
    // A few more KiB in flight, so the kill may land in the middle of a write.
    peer.trickle(7 * 1024);
    child.kill();
    child.waitForFinished();

    const QByteArray partial = readAll(target);
    ASSERT_GT(partial.size(), 0);
    // Wherever the kill fell, the file holds only a prefix.
    EXPECT_EQ(partial, file.content.left(partial.size()));

    file.mode = RangeFile::Ranges;
    manager()->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(successes, 1);
    // A manager in this process resumes from the partial file's size.
    EXPECT_EQ(peer.requests().last().header("Range"), "bytes=" + QByteArray::number(partial.size()) + "-");
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
}

TEST_F(MQLResumeManagerTest, ThePeerNeverChoosesWhereTheFileGoes)
{
    // The file lands at the path the caller chose, whatever name the peer suggests for it.
    const QString folder = dataRoot() + QStringLiteral("/Downloads");
    QDir().mkpath(folder);
    target = folder + QStringLiteral("/video.mp4");
    // The answer's headers suggest a name two folders above the request path.
    peer.on(QStringLiteral("/named.bin"), [this](const RecordedRequest&) {
        Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = file.content;
        return reply.withHeader("Content-Disposition", "attachment; filename=\"../../escaped.bin\"")
            .withHeader("Content-Location", "/../../escaped.bin");
    });
    manager(QUrl(peer.url(QStringLiteral("/named.bin"))))->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(sha256(readAll(target)), sha256(file.content));
    QStringList written;
    // Scans the parent of dataRoot, which is where "../../" from the Downloads folder would lead.
    for (const QFileInfo& info : QDir(QFileInfo(dataRoot()).path())
                                     .entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.fileName().contains(QLatin1String("escaped")))
            written.append(info.filePath());
    }
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
    // The folder holds only the target: no suggested name and no leftover note.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("video.mp4")});
}
