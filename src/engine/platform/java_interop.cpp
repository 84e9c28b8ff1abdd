/*
 * Keeps the one process-wide interop that java() hands out and set_java() replaces, and turns an
 * argument list into a JNI signature or a readable log line.
 */
#include "engine/platform/java_interop.h"

namespace ff::platform {
namespace {

std::unique_ptr<JavaInterop>& installed() {
    static std::unique_ptr<JavaInterop> interop;
    return interop;
}

}  // namespace

JavaInterop* java() { return installed().get(); }

// Assigning destroys the interop installed before, so a pointer from java() must not be kept
// across this call.
void set_java(std::unique_ptr<JavaInterop> interop) { installed() = std::move(interop); }

std::string jni_signature(const std::vector<JavaArg>& args) {
    std::string sig = "(";
    for (const JavaArg& a : args) sig += std::holds_alternative<std::string>(a) ? "Ljava/lang/String;" : "I";
    return sig + ")V";
}

std::string describe_call(const std::string& method, const std::vector<JavaArg>& args) {
    std::string out = method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        if (const auto* text = std::get_if<std::string>(&args[i])) {
            out += '"';
            for (char c : *text) {
                // Quotes and backslashes are escaped, so a"b is shown as "a\"b".
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            out += '"';
        } else {
            out += std::to_string(std::get<int32_t>(args[i]));
        }
    }
    return out + ")";
}

}  // namespace ff::platform
