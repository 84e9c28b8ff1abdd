// Cost of preference reads and writes: in a file (every write committed with an
// fsync) and in memory (the fallback store, no disk).

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A store in a fresh temporary folder (argument 0) or in memory (argument 1).
struct Store {
    // With memory set, dir stays empty, and the destructor reads that as having no folder to
    // delete.
    explicit Store(bool memory) {
        if (memory) {
            store = std::make_unique<ff::PrefStore>();
            return;
        }
        // mkdtemp() replaces the trailing XXXXXX in place, so it needs a writable buffer;
        // afterwards pattern holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "ff-prefs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        store = std::make_unique<ff::PrefStore>(dir / "prefs.db");
    }
    // The store is destroyed first, so it is gone before its folder is deleted. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    ~Store() {
        store.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::unique_ptr<ff::PrefStore> store;
};

// Leaves 22 keys: skin0 to skin19, level and name. BM_GetIntAbsent relies on "flaglvl" not being
// among them.
void seed(ff::PrefStore& s) {
    for (int i = 0; i < 20; ++i) s.set_int("skin" + std::to_string(i), i);
    s.set_int("level", 3);
    s.set_string("name", "commander");
}

void BM_SetInt(benchmark::State& state) {
    Store st(state.range(0) == 1);
    seed(*st.store);
    int i = 0;
    // The value grows on each pass, so no write repeats the number already stored.
    for (auto _ : state) benchmark::DoNotOptimize(st.store->set_int("level", ++i));
    state.SetLabel(state.range(0) == 1 ? "memory" : "file");
}

void BM_GetInt(benchmark::State& state) {
    Store st(state.range(0) == 1);
    seed(*st.store);
    for (auto _ : state) benchmark::DoNotOptimize(st.store->get_int("level"));
    state.SetLabel(state.range(0) == 1 ? "memory" : "file");
}

void BM_GetIntAbsent(benchmark::State& state) {
    Store st(false);
    seed(*st.store);
    for (auto _ : state) benchmark::DoNotOptimize(st.store->get_int("flaglvl"));
}

void BM_GetString(benchmark::State& state) {
    Store st(false);
    seed(*st.store);
    for (auto _ : state) benchmark::DoNotOptimize(st.store->get_string("name"));
}

void BM_Open(benchmark::State& state) {
    Store st(false);
    seed(*st.store);
    const auto file = st.dir / "prefs.db";
    // The temporary store dies at the end of each pass, so closing is timed along with opening,
    // while st.store still exists on the same file.
    for (auto _ : state) ff::PrefStore again(file);
}

BENCHMARK(BM_SetInt)->Arg(0)->Arg(1);
BENCHMARK(BM_GetInt)->Arg(0)->Arg(1);
BENCHMARK(BM_GetIntAbsent);
BENCHMARK(BM_GetString);
BENCHMARK(BM_Open);

}  // namespace

BENCHMARK_MAIN();
