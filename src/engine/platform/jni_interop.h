#pragma once
// JniInterop: the Java interop over JNI, for the Android app (and for tests
// against a desktop JVM). Built into its own library, ff_platform_jni, so the
// desktop game never needs a JVM. See docs/java-interop.md for the Java side.
//
// Outward: call_void(method, args) reads the static field `activity_field` of
// `activity_class` (the current activity) and calls the void instance method
// `method` on it, with the JNI signature the arguments give (a text is a
// java.lang.String, an int a Java int: show(I)V). Texts are
// converted from UTF-8 through UTF-16, so every character, emoji included,
// arrives intact. A Java exception thrown by the call (or a missing method) is
// cleared, logged once per method and signature, and makes the call return
// false; the game goes on.
//
// Inward: the constructor registers the native method
//     static native void sendMessage(String object, String method, String arg);
// on `native_class`. Java may call it from any thread; the message is queued
// under a lock and delivered on the main thread by pump(world), in the order
// received, through World::send_message(object, method, arg).
//
// Threads: construct on a thread that Java called into (the app's main
// thread, or JNI_OnLoad) so the app's classes can be found; call_void and
// pump on the main thread. A thread unknown to the JVM is attached on its
// first call and detached when it ends.
//
// One JniInterop at a time receives messages: the newest one constructed;
// after it is destroyed, messages sent by Java are dropped.

#include "engine/platform/java_interop.h"

#include <memory>
#include <string>

namespace ff::platform {

struct JniNames {
    // The class holding the current activity, in JNI form (slashes).
    std::string activity_class = "com/flagfront/app/FlagfrontActivity";
    // Its static field holding the current activity object.
    std::string activity_field = "currentActivity";
    // The field's JNI type; empty means the activity class itself
    // ("Lcom/flagfront/app/FlagfrontActivity;").
    std::string activity_field_type;
    // The class declaring `static native void sendMessage(String, String, String)`.
    std::string native_class = "com/flagfront/app/FlagfrontNative";
};

class JniInterop : public JavaInterop {
public:
    // `java_vm` is the process's `JavaVM*` (from JNI_OnLoad or
    // JNI_CreateJavaVM); it must outlive this object. Classes or fields that
    // cannot be found are logged here; the calls then return false.
    explicit JniInterop(void* java_vm, JniNames names = {});
    ~JniInterop() override;
    JniInterop(const JniInterop&) = delete;
    JniInterop& operator=(const JniInterop&) = delete;

    bool call_void(const std::string& method, const std::vector<JavaArg>& args) override;
    void pump(World& world) override;

    // Whether the native sendMessage was registered (messages can arrive).
    bool receiving() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ff::platform
