#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// Reads files on a thread of its own, so that the thread that asks waits neither for the disk,
// nor for a write of the same file still on its way (a read after a write gives what was written,
// as Storage::readFile does), nor for what is made of the bytes: making a file's contents into
// something of use (parsing, converting, cutting) runs on that thread too, and only its result
// comes back. Reads run one at a time, in the order asked.
class BackgroundFileReader
{
public:
    // Runs make on the reader's thread, where it reads what it needs (a file, with Storage::readFile
    // or what builds on it), then hands its result to done on context's thread, on a later turn
    // of that thread's event loop; nothing when context has gone by then. context must not be
    // null. make must use nothing of the asking thread's but copies of implicitly shared values.
    template <class T>
    static void read(QObject* context, std::function<T()> make, std::function<void(T)> done)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        future.then(context, [done = std::move(done)](T result) { done(std::move(result)); });
        start([promise, make = std::move(make)] {
            promise->start();
            promise->addResult(make());
            promise->finish();
        });
    }

private:
    static void start(std::function<void()> job);
};
