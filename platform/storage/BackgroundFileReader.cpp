#include "storage/BackgroundFileReader.h"

#include <QThreadPool>

void BackgroundFileReader::start(std::function<void()> job)
{
    QThreadPool::globalInstance()->start(std::move(job));
}
