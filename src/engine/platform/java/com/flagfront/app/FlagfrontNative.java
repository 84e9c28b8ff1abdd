package com.flagfront.app;

/**
 * The engine's inward door: engine messages from Java to a scene object by name.
 *
 * The engine registers the native method when its Java interop starts
 * (RegisterNatives; no library naming convention is involved). A call before
 * that throws UnsatisfiedLinkError.
 *
 * Threads: any thread may send. The message is queued and delivered on the
 * engine's main thread at the start of the next frame, in the order sent.
 */
public final class FlagfrontNative {
    /** The scene object that receives the ad SDK's events. */
    public static final String SDK_MANAGER = "SDKManager";

    private FlagfrontNative() {}

    /**
     * Queues the engine message {@code method(arg)} for the active scene object
     * named {@code object}. A null text is sent as an empty one.
     */
    public static native void sendMessage(String object, String method, String arg);

    /**
     * Sends an ad SDK event to "SDKManager": {@code event} is "onAdReady",
     * "onAdShow", "onAdClick", "onAdClose", "onAdFailed" or "onAdComplete";
     * the argument is the record {"type":type,"param":param,"msg":msg}.
     */
    public static void sendSdkEvent(String event, String type, String param, String msg) {
        sendMessage(SDK_MANAGER, event, callBackInfo(type, param, msg));
    }

    /** The JSON record {"type":..,"param":..,"msg":..} with its texts escaped. */
    public static String callBackInfo(String type, String param, String msg) {
        StringBuilder out = new StringBuilder();
        out.append("{\"type\":");
        quote(out, type);
        out.append(",\"param\":");
        quote(out, param);
        out.append(",\"msg\":");
        quote(out, msg);
        return out.append('}').toString();
    }

    private static void quote(StringBuilder out, String text) {
        out.append('"');
        if (text != null) {
            for (int i = 0; i < text.length(); i++) {
                char c = text.charAt(i);
                if (c == '"' || c == '\\') {
                    out.append('\\').append(c);
                } else if (c < 0x20) {
                    out.append(String.format("\\u%04x", (int) c));
                } else {
                    out.append(c);
                }
            }
        }
        out.append('"');
    }
}
