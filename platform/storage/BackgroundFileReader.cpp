#include "storage/BackgroundFileReader.h"

#include <QThreadPool>

namespace {

// One thread of its own: one file at a time, so that what a read makes of a large file is held by
// one read only, and reads neither wait for nor hold up the workers of the rest of the program.
class ReaderThread : public QThreadPool
{
public:
    ReaderThread() { setMaxThreadCount(1); }
};

} // namespace

void BackgroundFileReader::start(std::function<void()> job)
{
    static ReaderThread reader;
    reader.start(std::move(job));
}
