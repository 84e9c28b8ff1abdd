package com.flagfront.test;

import com.flagfront.ads.SdkEvents;
import com.flagfront.app.FlagfrontNative;
import java.util.ArrayList;
import java.util.List;

/**
 * Plays the store activity in the interop tests: records every call it
 * receives (texts written by code point, so the record is plain ASCII) and
 * sends events back through FlagfrontNative.
 */
public class TestActivity {
    public static TestActivity currentActivity;

    private static final List<String> calls = new ArrayList<>();

    /** The calls received since the last take, oldest first. */
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    private static synchronized void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) line.append(", ");
            if (args[i] instanceof String) {
                describe(line, (String) args[i]);
            } else {
                line.append(args[i]);
            }
        }
        calls.add(line.append(')').toString());
    }

    // Printable ASCII as is, every other character as backslash, "u{", its code point in hex, "}".
    private static void describe(StringBuilder out, String text) {
        out.append('"');
        text.codePoints().forEach(cp -> {
            if (cp >= 0x20 && cp < 0x7f && cp != '\\' && cp != '"') {
                out.append((char) cp);
            } else {
                out.append("\\u{").append(Integer.toHexString(cp)).append('}');
            }
        });
        out.append('"');
    }

    // ----- Store methods ----------------------------------------------------

    public void initRewardVideo(String adId, String openId, int param, int limit) {
        record("initRewardVideo", adId, openId, param, limit);
    }

    public void showRewardVideo(int param) {
        record("showRewardVideo", param);
    }

    public void showNativeInterstitialAd(int param) {
        record("showNativeInterstitialAd", param);
        SdkEvents.send("onAdShow", "61", Integer.toString(param), "");
    }

    public void showToast(String msg) {
        record("showToast", msg);
    }

    public void onQuitGame() {
        record("onQuitGame");
    }

    // ----- Test helpers -----------------------------------------------------

    /** Throws, as a failing SDK would. */
    public void crash(String why) {
        record("crash", why);
        throw new IllegalStateException(why);
    }

    /** A failed video, its message in Chinese with an emoji (escapes: the source encoding cannot matter). */
    public void failRewardVideo(int param) {
        record("failRewardVideo", param);
        SdkEvents.send("onAdFailed", "40", Integer.toString(param),
                                     "\u5e7f\u544a\u52a0\u8f7d\u5931\u8d25 \ud83d\ude00");
    }

    /** Sends the text straight back as "SDKManager".onEcho(text). */
    public void echo(String text) {
        FlagfrontNative.sendMessage(SdkEvents.SDK_MANAGER, "onEcho", text);
    }

    /** Sends "onEcho" with "t<thread>:<n>" from `threads` threads at once, `each` per thread; returns when all are sent. */
    public void sendFromThreads(int threads, int each) throws InterruptedException {
        List<Thread> started = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            final int id = t;
            Thread thread = new Thread(() -> {
                for (int n = 0; n < each; n++) FlagfrontNative.sendMessage("SDKManager", "onEcho", "t" + id + ":" + n);
            });
            thread.start();
            started.add(thread);
        }
        for (Thread thread : started) thread.join();
    }
}
