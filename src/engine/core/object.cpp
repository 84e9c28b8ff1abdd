#include "engine/core/object.h"

namespace ff {
namespace detail {

namespace {
// Room for the slots of a big scene made at once, so the table does not copy
// itself over and over while a scene loads (the pages are touched as used).
std::vector<Slot> first_table() {
    std::vector<Slot> t;
    t.reserve(1 << 16);
    t.emplace_back();
    return t;
}
}  // namespace

std::vector<Slot> slot_table = first_table();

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
