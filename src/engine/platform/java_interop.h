#pragma once
// The game's door to the Java side of the Android application.
//
// Outward: call a void method by name on the current activity (the Android
// player class's static field "currentActivity") with text and 32-bit integer
// arguments. Inward: the Java side sends engine messages (method name + one
// text argument) to a scene object by name; they are queued from any thread
// and delivered on the main thread at the start of the next frame, through
// World::send_message.
//
// Implementations: the JNI one (Android, and tests against a real JVM), and
// any stand-in a module above the engine installs (the ad module's plays a
// store SDK on a desktop). With none installed (`java()` returns nullptr) the
// game is "not on Android".

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ff {
class World;
}

namespace ff::platform {

using JavaArg = std::variant<std::string, int32_t>;  // a Java String or a Java int

// One engine message from the Java side.
struct JavaMessage {
    std::string object;  // scene object name
    std::string method;  // the receiving method's name
    std::string arg;     // one text argument
};

class JavaInterop {
public:
    virtual ~JavaInterop() = default;
    // Calls `void method(args...)` on the current activity. False when the
    // call could not be made (no activity, no such method); it is then logged once.
    virtual bool call_void(const std::string& method, const std::vector<JavaArg>& args) = 0;
    // Called once per frame on the main thread (input step); implementations
    // deliver their queued messages to `world` here and advance any simulation.
    virtual void pump(World& world) = 0;
};

// The installed interop, or nullptr when not running with a Java side.
JavaInterop* java();
// Installs (or, with nullptr, removes) the interop. Main thread only.
void set_java(std::unique_ptr<JavaInterop> interop);

// ===== Helpers shared by the implementations ================================

// The JNI signature of a void method taking `args`: "(Ljava/lang/String;I)V".
std::string jni_signature(const std::vector<JavaArg>& args);
// One call as a log line shows it: method("text", 3).
std::string describe_call(const std::string& method, const std::vector<JavaArg>& args);

}  // namespace ff::platform
