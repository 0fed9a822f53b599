#pragma once

#include <filesystem>
#include <string>

// A dynamic library opened at run time (dlopen on Linux, LoadLibrary on Windows).
class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary() { close(); }

    // Returns false and leaves the reason in error() when it cannot be opened.
    bool open(const std::filesystem::path& path);
    void close();
    void* symbol(const char* name) const;
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

// The file name a module of this platform carries: flycue.so or flycue.dll.
std::string moduleFileName(const std::string& stem);

// The folder holding the running program.
std::filesystem::path programFolder();
