#include "engine/input/input_types.h"

namespace ff {
void register_input_types() {}
}  // namespace ff
