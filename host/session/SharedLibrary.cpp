/*
 * Loads a module and looks up its symbols through one handle, with one set of definitions for
 * Windows and one for systems with dlopen. The handle is null while nothing is open: open() closes
 * an earlier library first, and a second close() does nothing. symbol() needs an open library, and
 * the pointers it returns into the module must not be used after close().
 */
#include "SharedLibrary.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <system_error>

#if defined(_WIN32)

bool SharedLibrary::open(const std::filesystem::path& path) {
    close();
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        // The error code is read straight after the failed call, before another system call can
        // replace it.
        error_ = std::system_category().message(static_cast<int>(GetLastError()));
        return false;
    }
    handle_ = reinterpret_cast<void*>(module);
    return true;
}

void SharedLibrary::close() {
    if (handle_ != nullptr) {
        FreeLibrary(reinterpret_cast<HMODULE>(handle_));
        handle_ = nullptr;
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}

std::string moduleFileName(const std::string& stem) {
    return stem + ".dll";
}

std::filesystem::path programFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A result equal to the buffer's size means the path was cut off. A path of 300 characters
        // fills the first 260, then fits in 520 and is trimmed to 300.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::path(buffer).parent_path();
}

#else

bool SharedLibrary::open(const std::filesystem::path& path) {
    close();
    // A bare name would make dlopen search the library path instead of the file.
    std::filesystem::path target =
        path.has_parent_path() ? path : std::filesystem::path(".") / path;
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the module's symbols from serving libraries loaded later.
    handle_ = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror() clears its message once read, so a single call is kept.
        const char* reason = dlerror();
        error_ = reason != nullptr ? reason : "unknown error";
        return false;
    }
    return true;
}

void SharedLibrary::close() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

std::string moduleFileName(const std::string& stem) {
    return stem + ".so";
}

std::filesystem::path programFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable /proc link, the current folder stands in for the program's.
    return error ? std::filesystem::current_path() : self.parent_path();
}

#endif
