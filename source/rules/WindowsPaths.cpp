#include "WindowsPaths.h"

#include <array>
#include <cstddef>

namespace windowspaths {

namespace {

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

wchar_t lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool hasDriveLetter(std::wstring_view text) {
    return text.size() >= 2 && lower(text[0]) >= L'a' && lower(text[0]) <= L'z' && text[1] == L':';
}

// Length of the root name: a drive ("C:"), a server ("\\server") or a
// device or verbatim prefix ("\\?", "\\.", "\??"); 0 for none.
std::size_t rootNameLength(std::wstring_view text) {
    if (hasDriveLetter(text)) {
        return 2;
    }
    if (text.size() < 2 || !isSeparator(text[0])) {
        return 0;
    }
    if (text.size() >= 4 && isSeparator(text[3]) && (text.size() == 4 || !isSeparator(text[4])) &&
        ((isSeparator(text[1]) && (text[2] == L'?' || text[2] == L'.')) ||
         (text[1] == L'?' && text[2] == L'?'))) {
        return 3;
    }
    if (text.size() >= 3 && isSeparator(text[1]) && !isSeparator(text[2])) {
        std::size_t end = 3;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        return end;
    }
    return 0;
}

// A drive with a separator after it, or any other root name.
bool isAbsolute(std::wstring_view text) {
    if (hasDriveLetter(text)) {
        return text.size() >= 3 && isSeparator(text[2]);
    }
    return rootNameLength(text) != 0;
}

bool equalsIgnoringCase(std::wstring_view text, std::wstring_view lowerCase) {
    if (text.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view lowerCase) {
    return text.size() >= lowerCase.size() &&
           equalsIgnoringCase(text.substr(0, lowerCase.size()), lowerCase);
}

// The device namespace: \\.\ or \\?\ or \??\, with either separator.
bool inDeviceNamespace(std::wstring_view path) {
    return path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[3]) &&
           ((isSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?')) ||
            (path[1] == L'?' && path[2] == L'?'));
}

// What follows the device prefix names a file or folder when it is a drive
// (C:\...), a network share (UNC\server\share) or a volume (Volume{...}\...).
bool namesFileAfterPrefix(std::wstring_view rest) {
    if (hasDriveLetter(rest)) {
        return rest.size() >= 3 && isSeparator(rest[2]);
    }
    if (startsWithIgnoringCase(rest, L"unc") && rest.size() > 3 && isSeparator(rest[3])) {
        return true;
    }
    if (startsWithIgnoringCase(rest, L"volume{")) {
        std::size_t close = rest.find(L'}');
        return close != std::wstring_view::npos && close + 1 < rest.size() &&
               isSeparator(rest[close + 1]);
    }
    return false;
}

bool isReservedDeviceName(std::wstring_view name) {
    // The name counts up to its first dot or colon, trailing spaces dropped.
    std::size_t end = name.find_first_of(L".:");
    name = name.substr(0, end);
    while (!name.empty() && name.back() == L' ') {
        name.remove_suffix(1);
    }
    static constexpr std::array<std::wstring_view, 6> fixed = {L"con", L"prn",    L"aux",
                                                               L"nul", L"conin$", L"conout$"};
    for (std::wstring_view reserved : fixed) {
        if (equalsIgnoringCase(name, reserved)) {
            return true;
        }
    }
    if (name.size() == 4 &&
        (startsWithIgnoringCase(name, L"com") || startsWithIgnoringCase(name, L"lpt"))) {
        wchar_t digit = name[3];
        // Superscript one, two and three count as digits here.
        return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
               digit == L'\u00b3';
    }
    return false;
}

}  // namespace

std::wstring join(std::wstring_view left, std::wstring_view right) {
    if (isAbsolute(right)) {
        return std::wstring(right);
    }
    std::wstring joined(left);
    std::size_t myRoot = rootNameLength(joined);
    std::size_t otherRoot = rootNameLength(right);
    if (otherRoot != 0 &&
        std::wstring_view(joined).substr(0, myRoot) != right.substr(0, otherRoot)) {
        return std::wstring(right);
    }
    if (otherRoot < right.size() && isSeparator(right[otherRoot])) {
        joined.resize(myRoot);
    } else if (myRoot == joined.size()) {
        // After a bare server name a separator is needed, after a drive not.
        if (myRoot >= 3) {
            joined.push_back(L'\\');
        }
    } else if (!isSeparator(joined.back())) {
        joined.push_back(L'\\');
    }
    joined.append(right.substr(otherRoot));
    return joined;
}

bool namesDevice(std::wstring_view path) {
    if (inDeviceNamespace(path)) {
        return !namesFileAfterPrefix(path.substr(4));
    }
    // The last component, after the last separator or a drive's colon.
    std::size_t start = path.find_last_of(L"\\/");
    start = start == std::wstring_view::npos ? 0 : start + 1;
    if (start == 0 && hasDriveLetter(path)) {
        start = 2;
    }
    std::wstring_view name = path.substr(start);
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) {
        name.remove_suffix(1);
    }
    return isReservedDeviceName(name);
}

bool namesStream(std::wstring_view path) {
    std::size_t start = 0;
    if (inDeviceNamespace(path)) {
        start = 4;
    }
    if (hasDriveLetter(path.substr(start))) {
        start += 2;
    }
    return path.find(L':', start) != std::wstring_view::npos;
}

}  // namespace windowspaths
