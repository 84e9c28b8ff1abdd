/*
 * Carries calls and text between the engine and a JVM. An outgoing call goes from call_void, which
 * opens a frame for local references, to State::call, which reads the current activity, finds the
 * method id in a cache and invokes it. Incoming messages are converted on the sending thread, wait
 * in one process-wide inbox under a mutex, and are taken out by the pump of the interop that owns
 * the inbox. The constructor has to find the classes and register the native method before it
 * claims that inbox.
 */
#include "engine/platform/jni_interop.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/utf16.h"

#include <jni.h>

#include <map>
#include <mutex>
#include <set>

namespace ff::platform {
namespace {

// to_utf8 and to_java pass char16_t buffers to JNI as jchar, which needs equal sizes.
static_assert(sizeof(jchar) == sizeof(char16_t), "Java chars are UTF-16 code units");

// ===== Inbox: messages from Java, from any thread ===========================

struct Inbox {
    std::mutex mutex;
    std::vector<JavaMessage> messages;
    // Guarded by the mutex like the messages, and only compared as an address, never dereferenced.
    const void* owner = nullptr;  // the JniInterop that receives; none: messages are dropped
};

// Never destroyed: a Java thread may still send while the process exits.
Inbox& inbox() {
    static Inbox* box = new Inbox;
    return *box;
}

// ===== Text =================================================================

std::string to_utf8(JNIEnv* env, jstring text) {
    // A null Java String becomes empty text, so a message with a null part is still queued.
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return utf16_to_utf8(units);
}

// A new local reference, or null with a Java exception pending.
jstring to_java(JNIEnv* env, const std::string& text) {
    const std::u16string units = utf8_to_utf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

// Clears a pending Java exception and returns its text
// ("java.lang.IllegalStateException: boom"); "" when none is pending.
std::string take_exception(JNIEnv* env) {
    if (!env->ExceptionCheck()) return {};
    jthrowable thrown = env->ExceptionOccurred();
    // The exception is cleared before it is examined, because JNI does not allow the lookups and
    // calls below while one is pending.
    env->ExceptionClear();
    std::string text = "a Java exception";
    if (!thrown) return text;
    jclass type = env->GetObjectClass(thrown);
    jmethodID to_string = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    if (to_string) {
        auto described = static_cast<jstring>(env->CallObjectMethod(thrown, to_string));
        // toString may itself throw; that second exception is cleared too and the generic text
        // stays.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (described) {
            text = to_utf8(env, described);
            env->DeleteLocalRef(described);
        }
    } else {
        // A failed GetMethodID leaves its own exception pending.
        env->ExceptionClear();
    }
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thrown);
    return text;
}

// ===== Threads ==============================================================

// Detaches a thread this file attached when the thread ends.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
// The destructor runs on the ending thread itself, as DetachCurrentThread requires.
thread_local Attachment attachment;

JNIEnv* env_of_this_thread(JavaVM* vm) {
    void* env = nullptr;
    // A thread the JVM already knows is used as it is. Its attachment.vm is not set here, so a
    // thread attached elsewhere is not detached by us.
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) return static_cast<JNIEnv*>(env);
    JNIEnv* attached = nullptr;
#ifdef __ANDROID__
    if (vm->AttachCurrentThread(&attached, nullptr) != JNI_OK) return nullptr;
#else
    // The desktop jni.h declares this parameter as void**, the Android one as JNIEnv**.
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
#endif
    attachment.vm = vm;
    return attached;
}

// ===== The native entry =====================================================

// static native void sendMessage(String object, String method, String arg)
void JNICALL send_message(JNIEnv* env, jclass, jstring object, jstring method, jstring arg) {
    try {
        // Conversion happens before the lock is taken, so other senders and pump wait only for the
        // push.
        JavaMessage message{to_utf8(env, object), to_utf8(env, method), to_utf8(env, arg)};
        Inbox& box = inbox();
        std::lock_guard lock(box.mutex);
        if (box.owner) box.messages.push_back(std::move(message));
    } catch (...) {
        // Out of memory: the message is lost; nothing may unwind into the JVM.
    }
}

constexpr const char* kSendMessageSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

}  // namespace

// ===== State ================================================================

struct JniInterop::State {
    JavaVM* vm = nullptr;
    JniNames names;
    jclass holder = nullptr;                   // global ref: the class with the static activity field
    jfieldID activity_field = nullptr;         // null: calls are skipped (logged at construction)
    // The global reference keeps the class loaded, which keeps the cached method ids valid.
    jclass method_class = nullptr;             // global ref: the activity class the cached ids belong to
    // The signature in the key separates overloads: show with one int is stored as "show(I)V",
    // with one text as "show(Ljava/lang/String;)V".
    std::map<std::string, jmethodID> methods;  // name + signature -> id; null: no such method
    std::set<std::string> reported;            // failures already logged
    bool receiving = false;
    std::vector<JavaMessage> delivering;  // swapped with the inbox by pump

    void report_once(const std::string& key, const std::string& line) {
        // insert reports true only for a key not seen before, so repeats stay silent for the life
        // of this interop.
        if (reported.insert(key).second) log::warning(line);
    }
    void look_up_activity(JNIEnv* env);
    void register_natives(JNIEnv* env);
    bool call(JNIEnv* env, const std::string& method, const std::vector<JavaArg>& args);
};

void JniInterop::State::look_up_activity(JNIEnv* env) {
    jclass found = env->FindClass(names.activity_class.c_str());
    if (!found) {
        // take_exception does more than supply text here: the pending exception must be gone
        // before register_natives makes its JNI calls.
        log::error("java: activity class " + names.activity_class + " not found (" + take_exception(env) +
                   "); every Java call is skipped");
        return;
    }
    holder = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    const std::string type =
        names.activity_field_type.empty() ? "L" + names.activity_class + ";" : names.activity_field_type;
    activity_field = env->GetStaticFieldID(holder, names.activity_field.c_str(), type.c_str());
    if (!activity_field)
        log::error("java: class " + names.activity_class + " has no static field " + names.activity_field +
                   " of type " + type + " (" + take_exception(env) + "); every Java call is skipped");
}

void JniInterop::State::register_natives(JNIEnv* env) {
    jclass found = env->FindClass(names.native_class.c_str());
    if (!found) {
        log::error("java: class " + names.native_class + " not found (" + take_exception(env) +
                   "); messages from Java cannot arrive");
        return;
    }
    const JNINativeMethod entry{const_cast<char*>("sendMessage"), const_cast<char*>(kSendMessageSignature),
                                reinterpret_cast<void*>(&send_message)};
    // The registration is not undone when this object dies. Java can go on calling send_message,
    // which drops messages while the inbox has no owner.
    if (env->RegisterNatives(found, &entry, 1) == JNI_OK) {
        receiving = true;
    } else {
        log::error("java: class " + names.native_class + " declares no static native void sendMessage" +
                   kSendMessageSignature + " (" + take_exception(env) +
                   "); messages from Java cannot arrive");
    }
    env->DeleteLocalRef(found);
}

// Inside a local frame: local references are freed by the caller.
bool JniInterop::State::call(JNIEnv* env, const std::string& method, const std::vector<JavaArg>& args) {
    // Read anew for each call, since Java may have put another activity in the field.
    jobject activity = env->GetStaticObjectField(holder, activity_field);
    if (!activity) {
        take_exception(env);
        report_once("null:" + method, "java: " + names.activity_class + "." + names.activity_field +
                                          " is null: " + describe_call(method, args) + " skipped");
        return false;
    }
    jclass type = env->GetObjectClass(activity);
    // Method ids belong to one class, so an activity of a different class empties the cache.
    // IsSameObject is needed because two references to one class can differ as pointers.
    if (!method_class || !env->IsSameObject(type, method_class)) {
        if (method_class) env->DeleteGlobalRef(method_class);
        method_class = static_cast<jclass>(env->NewGlobalRef(type));
        methods.clear();
    }
    const std::string signature = jni_signature(args);
    // A null id is cached as well. The first call of a missing show(I)V is fresh, looks it up and
    // logs; the next finds the null entry and returns false without asking the JVM again.
    auto [it, fresh] = methods.try_emplace(method + signature, nullptr);
    if (fresh) {
        it->second = env->GetMethodID(type, method.c_str(), signature.c_str());
        if (!it->second)
            report_once(method + signature, "java: the current activity has no method void " + method +
                                                signature + " (" + take_exception(env) +
                                                "): " + describe_call(method, args) + " skipped");
    }
    if (!it->second) return false;

    // Each jvalue is a union whose filled member must match the type jni_signature gave for that
    // position: l for a text, i for an int.
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (const auto* text = std::get_if<std::string>(&args[i])) {
            values[i].l = to_java(env, *text);
            if (!values[i].l) {
                report_once("text:" + method, "java: no memory for a text argument (" + take_exception(env) +
                                                  "): " + method + " skipped");
                return false;
            }
        } else {
            values[i].i = std::get<int32_t>(args[i]);
        }
    }
    env->CallVoidMethodA(activity, it->second, values.data());
    // Clearing the exception here lets the caller go on using JNI after a Java method has thrown.
    if (const std::string thrown = take_exception(env); !thrown.empty()) {
        report_once("throw:" + method + signature,
                    "java: " + describe_call(method, args) + " threw " + thrown);
        return false;
    }
    return true;
}

// ===== JniInterop ===========================================================

JniInterop::JniInterop(void* java_vm, JniNames names) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.vm = static_cast<JavaVM*>(java_vm);
    s.names = std::move(names);
    JNIEnv* env = s.vm ? env_of_this_thread(s.vm) : nullptr;
    if (!env) {
        log::error("java: no Java VM for this thread; every Java call is skipped");
        // The object stays usable: with no activity field call_void returns false, and without
        // owning the inbox pump returns at once.
        return;
    }
    s.look_up_activity(env);
    s.register_natives(env);
    // The inbox is claimed only after a successful registration; otherwise an earlier interop goes
    // on receiving. Once claimed, the earlier interop's pump delivers nothing.
    if (s.receiving) {
        Inbox& box = inbox();
        std::lock_guard lock(box.mutex);
        box.owner = this;
        box.messages.clear();  // left over from an earlier interop
    }
}

JniInterop::~JniInterop() {
    {
        Inbox& box = inbox();
        std::lock_guard lock(box.mutex);
        // When a new interop is constructed before the old one is destroyed, the inbox already
        // belongs to the new one, and its owner and messages must be left alone.
        if (box.owner == this) {
            box.owner = nullptr;
            box.messages.clear();
        }
    }
    State& s = *state_;
    // Deleting global references needs an env of the destroying thread, so that thread may be
    // attached here, and the VM must still be running.
    if (JNIEnv* env = s.vm ? env_of_this_thread(s.vm) : nullptr) {
        if (s.holder) env->DeleteGlobalRef(s.holder);
        if (s.method_class) env->DeleteGlobalRef(s.method_class);
    }
}

bool JniInterop::call_void(const std::string& method, const std::vector<JavaArg>& args) {
    State& s = *state_;
    // This also covers a null vm, since the field is only found after the constructor got an env.
    if (!s.activity_field) return false;  // logged at construction
    JNIEnv* env = env_of_this_thread(s.vm);
    if (!env) return false;
    // Room for the activity, its class and one string per argument.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 4) != JNI_OK) {
        s.report_once("frame:" + method, "java: no memory for a call (" + take_exception(env) +
                                             "): " + describe_call(method, args) + " skipped");
        return false;
    }
    // The result is kept in a variable so that the frame is popped whichever way call returns.
    const bool made = s.call(env, method, args);
    // Frees the activity, class and string references together. A native thread that does not
    // return to Java would otherwise pile them up with each call.
    env->PopLocalFrame(nullptr);
    return made;
}

void JniInterop::pump(World& world) {
    State& s = *state_;
    {
        Inbox& box = inbox();
        std::lock_guard lock(box.mutex);
        if (box.owner != this) return;
        // Taking the whole queue by swap keeps the lock short, so sending threads do not wait for
        // the receivers to run.
        s.delivering.swap(box.messages);
    }
    // Sent outside the lock: a receiver may make Java calls that send again;
    // those messages wait for the next pump.
    for (const JavaMessage& m : s.delivering) world.send_message(m.object, m.method, m.arg);
    s.delivering.clear();
}

// Tells of the registration, not of owning the inbox: it stays true after a newer interop has
// taken over.
bool JniInterop::receiving() const { return state_->receiving; }

}  // namespace ff::platform
