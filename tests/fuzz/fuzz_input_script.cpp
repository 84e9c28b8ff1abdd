// Input scripts (--input FILE): any text either parses or is refused with a
// DataError; what parses is written back (as --record does) to a text that
// parses to the same lines again.

#include "engine/data/data_error.h"
#include "engine/input/input_script.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ff::InputScript script;
    try {
        script = ff::InputScript::parse(text, "fuzz.txt");
    } catch (const ff::DataError&) {
        return 0;
    }
    const std::string written = script.text();
    try {
        const ff::InputScript again = ff::InputScript::parse(written, "written.txt");
        if (again.text() != written) {
            std::fprintf(stderr, "a written script reads back differently:\n%s\n", written.c_str());
            std::abort();
        }
    } catch (const ff::DataError& e) {
        std::fprintf(stderr, "a written script does not read back: %s\n", e.what());
        std::abort();
    }
    return 0;
}
