package com.flagfront.ads;

import com.flagfront.app.FlagfrontNative;

/**
 * The ad SDK's events on their way to the game: each goes to the scene object
 * "SDKManager" through the engine's FlagfrontNative.sendMessage, with the
 * record {"type":..,"param":..,"msg":..} as its one argument.
 */
public final class SdkEvents {
    /** The scene object that receives the ad SDK's events. */
    public static final String SDK_MANAGER = "SDKManager";

    private SdkEvents() {}

    /**
     * Sends an ad SDK event to "SDKManager": {@code event} is "onAdReady",
     * "onAdShow", "onAdClick", "onAdClose", "onAdFailed" or "onAdComplete";
     * the argument is the record {"type":type,"param":param,"msg":msg}.
     */
    public static void send(String event, String type, String param, String msg) {
        FlagfrontNative.sendMessage(SDK_MANAGER, event, callBackInfo(type, param, msg));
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
