/*
 * Classifies paths by extension: GetFileExtension takes the text after the last dot of the final
 * path component, and HasExtension compares it with each candidate, ignoring case for ASCII
 * letters only.
 */
#include "util/file_types.h"

#include <initializer_list>

namespace {

// True only when both texts end at the same place, so "jp" against "jpg" is false; bytes outside A
// to Z compare unchanged.
bool EqualsAsciiNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool HasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
    const std::string extension = GetFileExtension(path);
    for (const char* candidate : extensions)
        if (EqualsAsciiNoCase(extension, candidate))
            return true;
    return false;
}

} // namespace

std::string GetFileExtension(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    // For "a.b/c" the name starts at 4, so the dot at 1 is ignored and the extension is empty;
    // "photo.PNG" gives "PNG".
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    return path.substr(dot + 1);
}

bool IsImageFile(const std::string& path) {
    return HasExtension(path, {"jpg", "png", "bmp", "gif"});
}

bool IsVideoFile(const std::string& path) {
    return HasExtension(path, {"mp4", "avi", "mkv"});
}

bool IsPlayableVideoFile(const std::string& path) {
    return HasExtension(path, {"mp4", "avi", "mkv", "mov", "m4v", "webm", "ts", "mts", "m2ts",
                               "mpg", "mpeg", "vob", "flv", "wmv", "asf", "3gp", "ogv"});
}

bool IsGifFile(const std::string& path) {
    return HasExtension(path, {"gif"});
}
