#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "HostOptions.h"

// One shot from its file to its pictures (--preview): the plug-in loads the
// file where it lies, takes the placement asked for as its console commands
// take them, is activated, and a replay plays the shot whole; the path
// preview and the camera view go beside the file (unless --plot and --view
// name others) and their paths are printed on standard error. Exit status 0;
// 1 when the module or an output failed, or the file did not load; an
// interrupt stops it as it stops a session.
int runPreview(const HostOptions& options, std::ostream& out, std::ostream& err);

// The console lines the preview runs, as words: the load, the placement,
// the activation and the replay from where the shot begins to its end.
// latestKey: the shot's latest finite key time; renderFps: the frame rate.
std::vector<std::vector<std::string>> previewLines(const PreviewOptions& preview,
                                                   const std::string& loadName, float latestKey,
                                                   double renderFps);
