// What a piece of code held at once, read from the process's resident memory: for tests that bound
// the memory an operation takes (a typed size or a far coordinate must not cost gigabytes).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

// The resident memory of this process now, in bytes.
inline int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// The highest resident memory of this process so far, in bytes.
inline int64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;
}

// How far the process's resident memory rose, at its highest, above what it held when this was made.
// A rise that stays under an earlier peak of the process is not seen (it reads 0), so the bound is
// exact where nothing larger ran before: the tests run one to a process.
class TPeakGrowth {
public:
    TPeakGrowth() : FResident(ResidentBytes()), FPeak(PeakResidentBytes()) {}
    int64_t Bytes() const {
        const int64_t peak = PeakResidentBytes();
        return peak > FPeak ? peak - FResident : 0;
    }

private:
    int64_t FResident;
    int64_t FPeak;
};
