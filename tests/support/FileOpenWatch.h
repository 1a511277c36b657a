#pragma once

#include <QString>

// Tells whether anything in this process (or any other) opened or read a file while it was
// watched: inotify's open and access events on it. For checks by effect ("no file was read").
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QString& path);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool isWatching() const { return m_watch >= 0; }
    // Whether the file was opened or read since the watch began.
    bool opened();

private:
    int m_fd = -1;
    int m_watch = -1;
    bool m_opened = false;
};
