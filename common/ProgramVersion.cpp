#include "ProgramVersion.h"

#include <fmt/format.h>

#include "FlycueVersion.h"

std::string programVersionText(const std::string& program) {
    return fmt::format("{} {} (flycue plug-in {}, Blender add-on {})\n", program,
                       FLYCUE_VERSION_TEXT, FLYCUE_VERSION_TEXT, FLYCUE_ADDON_VERSION);
}
