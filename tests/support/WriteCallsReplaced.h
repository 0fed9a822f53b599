#pragma once

#include "FileWriting.h"

// The file layer's write calls, some replaced for one scope: a test makes
// them fail as a machine can (a full disk, access denied) where a test
// machine will not on its own.
class WriteCallsReplaced {
public:
    explicit WriteCallsReplaced(filelayer::WriteCalls calls) : saved_(filelayer::writeCalls) {
        filelayer::writeCalls = calls;
    }
    ~WriteCallsReplaced() { filelayer::writeCalls = saved_; }
    WriteCallsReplaced(const WriteCallsReplaced&) = delete;
    WriteCallsReplaced& operator=(const WriteCallsReplaced&) = delete;

private:
    filelayer::WriteCalls saved_;
};

// Error codes as the platform's file functions give them.
namespace writefaults {
#if defined(_WIN32)
inline constexpr int accessDenied = 5;  // ERROR_ACCESS_DENIED
inline constexpr int diskFull = 112;    // ERROR_DISK_FULL
#else
inline constexpr int accessDenied = 13;  // EACCES
inline constexpr int diskFull = 28;      // ENOSPC
#endif
}  // namespace writefaults
