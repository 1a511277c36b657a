#pragma once

// The memory of the test process as the kernel counts it, for tests that hold what a huge reply
// or picture may cost.
class ProcessMemory
{
public:
    // Resident memory now, in MB (0 when it cannot be read).
    static double residentMegabytes();
    // The highest resident memory since the process started or since resetPeak, in MB.
    static double peakResidentMegabytes();
    // The peak from now on starts at what is resident now; whether the kernel took the reset.
    static bool resetPeak();
    // Whether resident memory follows what the program holds: not in a build with AddressSanitizer,
    // whose shadow memory, red zones and quarantine of freed blocks multiply it. Tests check their
    // figures only where it does, and what decides them (a picture's size, say) everywhere.
    static bool followsTheProgram();
};
