#pragma once

#include <cstdio>

// What the C libraries write to standard error by themselves, past Qt's logging: the PNG decoder
// writes its errors so ("libpng error: Read Error" for a file cut short). Once install() has run,
// the C library's standard error stream is one of ours. While a Quiet lives on a thread, what is
// written to it on that thread goes to the log instead, a message a line, as a library's message
// (category "stderr": shown only while the program's debug lines are on, see Log); everything
// else goes on to standard error as it comes (a failed assertion among it).
class LibraryOutput
{
public:
    // Takes the C library's standard error stream over; later calls do nothing.
    static void install();
    // The process's own standard error stream, for lines that must reach it as they stand.
    static FILE* standardError();

    // While alive, lines written to standard error on this thread go to the log. Nests.
    class Quiet
    {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    // The longest text of a line kept before it goes to the log whole; more goes in another.
    static constexpr std::size_t longestLine = 4096;
};
