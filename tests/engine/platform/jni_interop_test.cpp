// The JNI interop against a real JVM started inside this test process: calls
// reach a Java test activity with Java types and intact texts, Java
// exceptions and missing methods fail one call only, and messages sent from
// any Java thread arrive in order through pump().
//
// A process can create one JVM only: every test shares the JVM of shared_jvm().
// Built only where a JDK was found (FF_TEST_JAVA_CLASS_PATH names the test jar).

#ifdef FF_TEST_JAVA_CLASS_PATH

#include "engine/core/log.h"
#include "engine/data/reflection.h"
#include "engine/platform/jni_interop.h"
#include "sdk_recorder.h"

#include <gtest/gtest.h>
#include <jni.h>

using namespace ff::platform;
using fftest::SdkScene;
using Strings = std::vector<std::string>;

namespace {

constexpr const char* kActivityClass = "com/flagfront/test/TestActivity";

JavaVM* shared_jvm() {
    static JavaVM* vm = [] {
        std::string class_path = std::string("-Djava.class.path=") + FF_TEST_JAVA_CLASS_PATH;
        JavaVMOption options[] = {
            {class_path.data(), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},         // leave the process's signals alone
            {const_cast<char*>("-Xcheck:jni"), nullptr},  // the JVM checks every JNI call we make
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return (JavaVM*)nullptr;
        return created;
    }();
    return vm;
}

// Text of a Java string known to be plain ASCII (the test activity's records).
std::string ascii(JNIEnv* env, jstring s) {
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

struct JniTest : ::testing::Test {
    JNIEnv* env = nullptr;
    jclass activity_class = nullptr;
    jfieldID current = nullptr;
    SdkScene scene;
    ff::log::Memory log;
    std::unique_ptr<JniInterop> interop;

    void SetUp() override {
        JavaVM* vm = shared_jvm();
        ASSERT_NE(vm, nullptr) << "no JVM could be created";
        ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8), JNI_OK);
        activity_class = env->FindClass(kActivityClass);
        ASSERT_NE(activity_class, nullptr) << "test activity missing from " << FF_TEST_JAVA_CLASS_PATH;
        current =
            env->GetStaticFieldID(activity_class, "currentActivity", "Lcom/flagfront/test/TestActivity;");
        ASSERT_NE(current, nullptr);
        set_activity(true);
        take_calls();
        JniNames names;
        names.activity_class = kActivityClass;
        interop = std::make_unique<JniInterop>(vm, names);
        ASSERT_TRUE(interop->receiving());
    }
    void TearDown() override {
        interop.reset();
        if (env && activity_class) {
            set_activity(false);
            env->DeleteLocalRef(activity_class);
        }
    }

    // Sets TestActivity.currentActivity to a new activity, or to null.
    void set_activity(bool on) {
        jobject activity = nullptr;
        if (on) activity = env->NewObject(activity_class, env->GetMethodID(activity_class, "<init>", "()V"));
        env->SetStaticObjectField(activity_class, current, activity);
        if (activity) env->DeleteLocalRef(activity);
    }

    // The calls the activity received since the last take.
    Strings take_calls() {
        jmethodID take = env->GetStaticMethodID(activity_class, "takeCalls", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(activity_class, take));
        if (env->ExceptionCheck() || !array) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << "TestActivity.takeCalls failed";
            return {};
        }
        Strings out;
        for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
            out.push_back(ascii(env, s));
            env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(array);
        return out;
    }
    std::vector<fftest::Received>& got() { return scene.sdk->got; }
};

}  // namespace

// Hello world: the game's calls reach the activity with Java types.
TEST_F(JniTest, CallsReachTheActivityWithJavaTypes) {
    EXPECT_TRUE(interop->call_void("initRewardVideo", {std::string("945123"), std::string("open-1"), 3, -7}));
    EXPECT_TRUE(interop->call_void("showRewardVideo", {3}));
    EXPECT_TRUE(interop->call_void("onQuitGame", {}));
    EXPECT_EQ(take_calls(), (Strings{R"(initRewardVideo("945123", "open-1", 3, -7))", "showRewardVideo(3)",
                                     "onQuitGame()"}));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(JniTest, TextsArriveAsTheSameCharacters) {
    struct Case {
        std::string text;
        const char* seen;  // as the activity records it, by code point
    };
    const Case cases[] = {
        {"", R"(showToast(""))"},
        {"plain", R"(showToast("plain"))"},
        {"广告加载失败", R"(showToast("\u{5e7f}\u{544a}\u{52a0}\u{8f7d}\u{5931}\u{8d25}"))"},
        {"😀 ok", R"(showToast("\u{1f600} ok"))"},  // 4-byte UTF-8: one character, not two halves
        {std::string("a\0b", 3), R"(showToast("a\u{0}b"))"},
        {"\xff!", R"(showToast("\u{fffd}!"))"},  // broken UTF-8 arrives as a replacement character
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(interop->call_void("showToast", {c.text}));
        EXPECT_EQ(take_calls(), Strings{c.seen});
    }
}

TEST_F(JniTest, MissingMethodsAndJavaExceptionsFailOneCallOnly) {
    EXPECT_FALSE(interop->call_void("showSplashAd", {1}));
    EXPECT_FALSE(interop->call_void("showSplashAd", {1}));
    EXPECT_FALSE(interop->call_void("showRewardVideo", {std::string("3")}));  // wrong argument type
    EXPECT_EQ(log.count("no method void showSplashAd(I)V"), 1) << "logged once";
    EXPECT_EQ(log.count("no method void showRewardVideo(Ljava/lang/String;)V"), 1);

    EXPECT_FALSE(interop->call_void("crash", {std::string("boom 广告")}));
    EXPECT_EQ(log.count("crash(\"boom 广告\") threw java.lang.IllegalStateException: boom 广告"), 1)
        << (log.lines.empty() ? "" : log.lines.back());

    // The exceptions were cleared: the next calls work.
    EXPECT_TRUE(interop->call_void("showRewardVideo", {3}));
    EXPECT_EQ(take_calls(), (Strings{R"(crash("boom \u{5e7f}\u{544a}"))", "showRewardVideo(3)"}));
}

TEST_F(JniTest, NoCurrentActivitySkipsCallsUntilOneIsSet) {
    set_activity(false);
    EXPECT_FALSE(interop->call_void("showRewardVideo", {3}));
    EXPECT_FALSE(interop->call_void("showRewardVideo", {4}));
    EXPECT_EQ(log.count("TestActivity.currentActivity is null"), 1);
    set_activity(true);  // a new activity object, e.g. after the phone recreated it
    EXPECT_TRUE(interop->call_void("showRewardVideo", {5}));
    EXPECT_EQ(take_calls(), Strings{"showRewardVideo(5)"});
}

TEST_F(JniTest, UnknownClassesAreReportedAndCallsSkipped) {
    JniNames names;
    names.activity_class = "com/flagfront/test/NoSuchActivity";
    names.native_class = "com/flagfront/test/NoSuchNative";
    JniInterop broken(shared_jvm(), names);
    EXPECT_TRUE(log.contains("activity class com/flagfront/test/NoSuchActivity not found"));
    EXPECT_TRUE(log.contains("class com/flagfront/test/NoSuchNative not found"));
    EXPECT_FALSE(broken.receiving());
    EXPECT_FALSE(broken.call_void("showRewardVideo", {3}));

    JniNames wrong_field;
    wrong_field.activity_class = kActivityClass;
    wrong_field.activity_field = "mainActivity";
    wrong_field.native_class = names.native_class;
    JniInterop no_field(shared_jvm(), wrong_field);
    EXPECT_TRUE(log.contains("has no static field mainActivity"));
    EXPECT_FALSE(no_field.call_void("showRewardVideo", {3}));
    EXPECT_TRUE(take_calls().empty());

    // The working interop still receives (the broken one never took the inbox).
    EXPECT_TRUE(interop->call_void("echo", {std::string("still here")}));
    interop->pump(scene.world);
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(got()[0].arg, "still here");
}

TEST_F(JniTest, SdkEventsArriveAtPumpWithTheirText) {
    EXPECT_TRUE(interop->call_void("failRewardVideo", {3}));
    EXPECT_TRUE(interop->call_void("showNativeInterstitialAd", {2}));
    EXPECT_TRUE(got().empty()) << "queued until the main thread pumps";
    interop->pump(scene.world);
    ASSERT_EQ(scene.sdk->events(), (Strings{"onAdFailed 40 3", "onAdShow 61 2"}));
    const auto info = nlohmann::json::parse(got()[0].arg);
    EXPECT_EQ(info.at("msg").get<std::string>(), "广告加载失败 😀");
    EXPECT_EQ(got()[1].arg, R"({"type":"61","param":"2","msg":""})");
    interop->pump(scene.world);
    EXPECT_EQ(got().size(), 2u) << "delivered once";
}

TEST_F(JniTest, TextsRoundTripThroughJava) {
    const std::string texts[] = {"", "广告加载失败", "😀🎉 mixed 文字", std::string("nul\0inside", 10),
                                 R"({"type":"40","param":"3","msg":"\"quoted\""})"};
    for (const std::string& t : texts) EXPECT_TRUE(interop->call_void("echo", {t}));
    interop->pump(scene.world);
    ASSERT_EQ(got().size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(got()[i].method, "onEcho");
        EXPECT_EQ(got()[i].arg, texts[i]) << "text " << i;
    }
}

TEST_F(JniTest, MessagesFromManyJavaThreadsAllArriveInEachThreadsOrder) {
    constexpr int kThreads = 4, kEach = 250;
    EXPECT_TRUE(interop->call_void("sendFromThreads", {kThreads, kEach}));
    interop->pump(scene.world);
    ASSERT_EQ(got().size(), size_t(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const fftest::Received& r : got()) {
        int thread = -1, n = -1;
        ASSERT_EQ(std::sscanf(r.arg.c_str(), "t%d:%d", &thread, &n), 2) << r.arg;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << r.arg;
        EXPECT_EQ(n, next[thread]++) << "thread " << thread << " out of order";
    }
}

TEST_F(JniTest, MessagesSentWhileNoInteropLivesAreDropped) {
    JavaVM* vm = shared_jvm();
    JniNames names;
    names.activity_class = kActivityClass;
    EXPECT_TRUE(interop->call_void("echo", {std::string("before")}));
    interop.reset();  // unread messages go with it
    // Java still sends (the native stays registered): nothing receives it.
    jmethodID echo = env->GetMethodID(activity_class, "echo", "(Ljava/lang/String;)V");
    jobject activity = env->GetStaticObjectField(activity_class, current);
    jstring text = env->NewStringUTF("while none");
    env->CallVoidMethod(activity, echo, text);
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(activity);

    interop = std::make_unique<JniInterop>(vm, names);
    EXPECT_TRUE(interop->call_void("echo", {std::string("after")}));
    interop->pump(scene.world);
    ASSERT_EQ(got().size(), 1u);
    EXPECT_EQ(got()[0].arg, "after");
}

#endif  // FF_TEST_JAVA_CLASS_PATH
