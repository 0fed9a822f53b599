#include "AnimationCheck.h"

#include <new>
#include <optional>
#include <ostream>
#include <vector>

#include "CheckSummary.h"
#include "CheckText.h"
#include "ConsoleFormat.h"
#include "KeyTimes.h"
#include "LoadPipeline.h"

namespace {

// The lines that report exhausted memory, made before the load so that
// giving them needs no memory that the check could not get.
struct MemoryLines {
    std::string shownName;
    std::string load;   // the module's own
    std::string check;  // after a load, while its keys are checked
};

// The report of a file that loaded: made whole before it is written, so that
// memory running out while it is made leaves no line half written.
std::string reportOfKeys(const std::string& shownName, const std::vector<CameraFrame>& frames,
                         const CheckSettings& settings, std::size_t& warnings) {
    std::string report = shownName + ": loads, " + std::to_string(frames.size()) +
                         (frames.size() == 1 ? " key\n" : " keys\n");
    if (frames.empty()) {
        report += "  warning: no keys: the module never sets the camera\n  1 warning\n";
        warnings = 1;
        return report;
    }
    KeyTimes times(frames);
    appendSummary(report, frames, times, settings);
    CheckFindings findings = findProblems(frames, times, settings);
    appendFindings(report, findings);
    warnings = findings.total();
    return report;
}

}  // namespace

FileCheckResult checkAnimationFile(const std::string& name, const CheckSettings& settings,
                                   std::ostream& out) {
    FileCheckResult result;
    // Not even these made: std::bad_alloc goes to the caller, which has a
    // line of its own for that.
    MemoryLines memory;
    memory.shownName = formatConsoleLine("{}", QuotedText{name});
    memory.load = outOfMemoryLine(name);
    memory.check =
        formatConsoleLine("Error: not enough memory to check file: {}", QuotedText{name});
    // The module's own load and its lines, with no data folder: the name as typed.
    LoadResult load;
    try {
        load = loadAnimationFile(std::nullopt, name);
    } catch (const std::bad_alloc&) {
        load = {};
        out << memory.shownName << ": does not load\n  " << memory.load << '\n';
        return result;
    }
    result.loaded = !load.error;
    try {
        std::string report;
        if (load.error) {
            report = memory.shownName + ": does not load\n  " + loadErrorLine(*load.error) + '\n';
            if (load.error->step == LoadStep::parse) {
                report += "  " + syntaxErrorText(load.error->syntax) + '\n';
            }
        } else {
            report = reportOfKeys(memory.shownName, load.frames, settings, result.warnings);
        }
        out << report;
        result.checked = true;
    } catch (const std::bad_alloc&) {
        std::size_t keys = load.frames.size();
        load = {};  // what the check held is given back before the line is written
        if (result.loaded) {
            out << memory.shownName << ": loads, " << keys << (keys == 1 ? " key\n" : " keys\n");
        } else {
            out << memory.shownName << ": does not load\n";
        }
        out << "  " << memory.check << '\n';
    }
    return result;
}
