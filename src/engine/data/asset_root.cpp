/*
 * Finds the assets folder on the first call of either accessor and keeps it in one static path,
 * which set_asset_root overwrites.
 */
#include "engine/data/asset_root.h"

#include <cstdlib>
#include <system_error>

namespace ff {

namespace {
std::filesystem::path find_root() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* env = std::getenv("FF_ROOT");
        env && *env && fs::is_directory(fs::path(env) / "assets", ec))
        return fs::path(env) / "assets";
    if (fs::is_directory("assets", ec)) return fs::absolute("assets", ec);
    // From /opt/ff/bin/game this tries /opt/ff/bin, /opt/ff and /opt, stopping before the root
    // directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (fs::is_directory(dir / "assets", ec)) return dir / "assets";
    // Unchecked last resort, so the returned folder may not exist.
    return fs::path("assets");
}

std::filesystem::path& root() {
    static std::filesystem::path r = find_root();
    return r;
}
}  // namespace

const std::filesystem::path& asset_root() { return root(); }
void set_asset_root(std::filesystem::path r) { root() = std::move(r); }

}  // namespace ff
