// The sanitizer runtimes' settings, built into every program of a sanitizer
// build (the debug and fuzz presets), so that a program run by hand or by a
// script checks exactly what it checks under CTest. Each runtime calls its
// hook once at start-up; its environment variable (ASAN_OPTIONS,
// LSAN_OPTIONS, UBSAN_OPTIONS) still adds to these or overrides them.

// Found by the runtimes in the program's dynamic symbol table, whatever the
// build's default visibility.
#define FLYCUE_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// Leaks are reported when the program exits.
FLYCUE_SANITIZER_HOOK const char* __asan_default_options() {
    return "detect_leaks=1";
}

// A report of undefined behaviour shows the stack that led to it.
FLYCUE_SANITIZER_HOOK const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

// Memory that a library keeps for the life of the process on purpose, which
// the leak check must not report, one pattern a line.
FLYCUE_SANITIZER_HOOK const char* __lsan_default_suppressions() {
    // fontconfig's configuration and font caches, which cairo's text drawing
    // (the camera view's video frames) loads once and never frees.
    return "leak:libfontconfig.so\n";
}
