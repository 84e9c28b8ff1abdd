#pragma once
// A data file that cannot be used: the message names the file, the object
// path, the field and what was expected, so the fix is plain from it alone.

#include <stdexcept>
#include <string>

namespace ff {

struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by a field reader; the loader adds file, object and field names.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace ff
