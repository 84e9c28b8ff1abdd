#include "engine/core/object.h"

namespace ff {
namespace detail {

std::vector<Slot> slot_table(1);

namespace {
// Never destroyed: objects freed by static destructors at exit (a world held
// in a function-local static) still return their slots here.
std::vector<uint32_t>& free_slots() {
    static auto* list = new std::vector<uint32_t>();
    return *list;
}
}  // namespace
}  // namespace detail

Object::Object() {
    auto& table = detail::slots();
    auto& free = detail::free_slots();
    if (!free.empty()) {
        index_ = free.back();
        free.pop_back();
    } else {
        index_ = static_cast<uint32_t>(table.size());
        table.emplace_back();
    }
    table[index_].object = this;
}

Object::~Object() {
    detail::Slot& s = detail::slots()[index_];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    detail::free_slots().push_back(index_);
}

}  // namespace ff
