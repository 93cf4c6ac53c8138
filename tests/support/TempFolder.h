/*
 * Gives tests a unique scratch folder made with mkdtemp and removed in the destructor, plus
 * helpers that read and write whole files as binary strings.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary folder, removed with its
// contents when the test ends.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rx58-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place; on failure no folder exists and Location keeps its
        // default.
        if (char* made = ::mkdtemp(pattern.data()))
            Location = made;
    }
    ~TempFolder() {
        std::error_code ec;
        // Owner permissions are restored first so a folder a test made read-only can still be
        // removed; errors are ignored.
        std::filesystem::permissions(Location, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Location, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return Location; }
    std::filesystem::path operator/(const std::string& name) const { return Location / name; }

private:
    std::filesystem::path Location;
};

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::filesystem::path& file, const std::string& content) {
    // Any existing content of the file is replaced.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}
