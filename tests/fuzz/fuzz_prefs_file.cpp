// Preference files: whatever bytes are in the store's file, opening it never
// crashes, and a value written afterwards is there when the store is opened
// again (a bad file is moved aside, a fresh store keeps the new value).
// The files live on a memory file system when there is one (/dev/shm), so
// that the store's fsyncs cost little.

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path work_dir() {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    return base / ("ff-fuzz-prefs-" + std::to_string(::getpid()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = work_dir();
    static const bool quiet = (ff::log::set_sink({}), true);  // moved-aside warnings are expected
    (void)quiet;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "prefs.db";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    bool kept = false;
    {
        ff::PrefStore store(file);
        (void)store.get_int("level");
        (void)store.get_string("name");
        kept = store.persistent() && store.set_int("level", 7);
    }
    if (kept) {
        ff::PrefStore again(file);
        if (again.get_int("level") != 7) {
            std::fprintf(stderr, "a value written after opening this file was lost\n");
            std::abort();
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
