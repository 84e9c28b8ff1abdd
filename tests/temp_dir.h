/*
 * Gives tests a scratch folder tied to an object's lifetime, whole-file byte reads and writes, and
 * a commit count taken from the raw bytes of a store's log. The count goes through read_bytes, so
 * a log that can't be opened reads as empty and gives 0.
 */
#pragma once
// A fresh folder under the system temp folder, removed with everything in it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ff::test {

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the trailing X's in place, so it needs a writable buffer, and pattern
        // then holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "ff-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        // The error_code overloads report failure without throwing filesystem errors out of the
        // destructor. Owner rights come back first, since a folder left read-only would block
        // removal of its entries.
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    // A copy would remove the same folder when destroyed, while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    // Names of the files in the folder whose name contains `part`.
    std::vector<std::filesystem::path> files_with(const std::string& part) const {
        std::vector<std::filesystem::path> out;
        // Looks at the top level only, in unspecified order; an empty part matches every entry.
        for (const auto& e : std::filesystem::directory_iterator(path))
            if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
        return out;
    }

    std::filesystem::path path;
};

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Commit records in the store's write-ahead log: one per transaction.
inline int commits_in_log(const std::filesystem::path& store) {
    const std::string wal = read_bytes(store.string() + "-wal");
    if (wal.size() < 32) return 0;
    auto be32 = [&](std::size_t at) {
        // Going through uint8_t stops a signed char such as 0x80 from sign-extending over the
        // higher bytes.
        return (std::uint32_t(std::uint8_t(wal[at])) << 24) |
               (std::uint32_t(std::uint8_t(wal[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(wal[at + 2])) << 8) | std::uint32_t(std::uint8_t(wal[at + 3]));
    };
    const std::size_t page = be32(8), frame = 24 + page;
    int commits = 0;
    // Only whole frames count, so a cut-off tail is ignored. With page 4096 a frame is 4120 bytes,
    // and a 12392-byte log has frames at 32, 4152 and 8272; those with a non-zero second word are
    // commits.
    for (std::size_t at = 32; at + frame <= wal.size(); at += frame) commits += be32(at + 4) != 0;
    return commits;
}

}  // namespace ff::test
