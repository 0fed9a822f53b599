#pragma once

#include <iosfwd>
#include <string>

#include "CheckFindings.h"

struct FileCheckResult {
    bool loaded = false;
    bool checked = false;  // the whole report was made: memory did not run out
    std::size_t warnings = 0;
};

// Reads one file exactly as flycue_load does and writes its summary and
// findings to out. When memory runs out, the report ends in the memory
// line: the module's, or the checker's own after a load. Throws only
// std::bad_alloc, when not even those lines can be made.
FileCheckResult checkAnimationFile(const std::string& name, const CheckSettings& settings,
                                   std::ostream& out);
