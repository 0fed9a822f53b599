#pragma once

#include <string>
#include <string_view>

// The rules by which Windows reads a path, as plain functions of its text:
// the file layer applies them on Windows, and they are compiled and tested on
// every platform.
namespace windowspaths {

// Appends right to left by the Windows path-append rule: an argument with
// its own root, or with another drive, replaces left; one that starts with a
// separator keeps only left's drive (or server); otherwise a backslash goes
// between, unless left already ends in a separator.
std::wstring join(std::wstring_view left, std::wstring_view right);

// Whether the path names a device rather than a file or a folder: a path in
// the device namespace (\\.\pipe\name, \\.\COM1, \\?\GLOBALROOT\...) other
// than a drive, UNC or volume path, or a last component that is a reserved
// DOS device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9, LPT0 to
// LPT9, and COM and LPT with a superscript digit), in any case, with or
// without an extension and with trailing spaces or dots, in any folder.
// Opening one reads the console, connects to a pipe or opens a port, and
// asking for its attributes can already do so.
bool namesDevice(std::wstring_view path);

// Whether the path names an alternate data stream of a file ("shot.json:x",
// "shot.json::$DATA"): a colon anywhere after the drive, in the device
// namespace's path too. Writing there writes into a hidden part of another
// file (or of a folder), which no listing shows and no name of the file's
// own reaches.
bool namesStream(std::wstring_view path);

}  // namespace windowspaths
