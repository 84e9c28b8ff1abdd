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
    private FlagfrontNative() {}

    /**
     * Queues the engine message {@code method(arg)} for the active scene object
     * named {@code object}. A null text is sent as an empty one.
     */
    public static native void sendMessage(String object, String method, String arg);
}
