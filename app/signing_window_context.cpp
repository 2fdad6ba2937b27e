/*
 * Builds the one object through which a packaging operation reads and changes a signing window.
 * Window fields and settings are bound by reference, so results need no copying back. What needs
 * the window's own methods goes in as a callback holding the window by reference.
 */
#include "app/signing_window_context.h"

PackagingContext packagingContextOf(SigningWindow& w) {
    AppSettings& s = w.settings();
    // The members are named in the order PackagingContext declares them, as C++20 designated
    // initializers require; a new field goes in at its declared place. The two lambdas capture w,
    // so a context kept after its window is gone would dangle.
    return PackagingContext{
        .ui = w.userInterface(),
        .settings =
            PackagingSettings{
                .homeFolder = s.homeFolder,
                .workFolder = s.workFolder,
                .DefZIPKeyFile = s.DefZIPKeyFile,
                .UnnotaName = s.UnnotaName,
                .UnnotaXinfo = s.UnnotaXinfo,
                .DefYourname = s.DefYourname,
                .DefZIPDir = s.DefZIPDir,
                .DefSZIPDir = s.DefSZIPDir,
                .DefSignDir = s.DefSignDir,
                .DefSignOutDir = s.DefSignOutDir,
                .DefZIPCurDir = s.DefZIPCurDir,
                .TextModeExts = s.TextModeExts,
                .SerialNumber = s.SerialNumber,
            },
        .filesText = w.filesText,
        .recurse = w.recurse,
        .messagesText = w.messagesText,
        .statusText = w.statusText,
        .serialText = w.serialText,
        .changed = w.changed,
        .enableControls = [&w](bool enable) { w.enableSigningControls(enable); },
        .showStatusProgress = w.showStatusProgress,
        .signatureId = w.signatureId,
        .signatureNotarized = w.signatureNotarized,
        .certificates = w.certificates,
        .unlockKey = [&w](SignatureKey& key) { return w.openCurrentSignature(key); },
        .zipping = w.zipping,
        .checking = w.checking,
        .abortRequested = w.abortRequested,
        .abortZip = w.abortZip,
        .abortCheck = w.abortCheck,
        .now = w.now,
        .signatureHooks = w.signatureHooks,
    };
}
