#pragma once
// Scene objects and components are `Object`s; other code keeps them only
// through weak handles, `Ref<T>`.
//
// Every live Object owns one slot of a process-wide table. A slot has a
// generation counter that moves on when its object is freed, so a Ref made
// earlier reads as empty from then on (`!ref`), and a reused slot never
// answers for a stale handle. Main thread only.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace ff {

class Object;

namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;  // 0 is never used, so a zero handle is empty
};
extern std::vector<Slot> slot_table;  // index 0 stays unused
inline std::vector<Slot>& slots() { return slot_table; }
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handle_index() const { return index_; }
    uint32_t handle_generation() const { return detail::slots()[index_].generation; }

private:
    uint32_t index_;
};

// A weak handle to an Object of type T (or derived). Empty when default
// constructed, when made from nullptr, and once its object is freed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { assign(object); }
    Ref(T& object) { assign(&object); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { assign(other.get()); }

    // The object, or nullptr once it is gone.
    T* get() const {
        if (generation_ == 0) return nullptr;
        const detail::Slot& s = detail::slots()[index_];
        return s.generation == generation_ ? static_cast<T*>(s.object) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator!() const { return get() == nullptr; }

    // Two handles are equal when they name the same live object, or both are empty.
    template <class U> bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
    }
    bool operator==(const T* object) const { return get() == object; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void reset() { index_ = generation_ = 0; }

private:
    void assign(T* object) {
        if (!object) return;
        const Object* base = object;
        index_ = base->handle_index();
        generation_ = base->handle_generation();
    }
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A handle to the same object as a T, if it is one; empty otherwise.
template <class T, class U> Ref<T> ref_cast(const Ref<U>& r) { return Ref<T>(dynamic_cast<T*>(r.get())); }

}  // namespace ff
