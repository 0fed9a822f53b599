#pragma once

// The name and the four-part version the module registers with the host. The
// version is written here only: the project() line of CMakeLists.txt reads it
// from this file, and the single compiler command line in the README needs no
// generated header.
#define FLYCUE_PROJECT_NAME "flycue"
#define FLYCUE_VERSION_TEXT "1.0.0.166"
