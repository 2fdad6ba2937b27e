// The verifier scenario: vanecheck.exe on each kind of file (notarized by a trusted notary, signed
// without a notary, changed, unsigned, data after the signature, a self-extractor, a signed ZIP),
// its result line and icon, Copy details read back from the clipboard, a file dropped on the
// window as the shell drops it, and a 4 GiB file whose check shows progress and is cancelled.
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <string>
#include <vector>

#include "certs/signer_information.h"
#include "checker/check_result.h"
#include "checker/checker_settings.h"
#include "checker/win32/check_window_resource.h"
#include "keystore/signature_id.h"
#include "packaging/stubbed_archive.h"
#include "tests/certs/certificate_issuer.h"
#include "tests/certs/test_keys.h"
#include "tests/install/zip_builder.h"
#include "tests/ui/gui_driver.h"
#include "trailer/trailer.h"
#include "ui/win32/clipboard.h"

namespace gui {

namespace {

constexpr const char* kCheckTitle = "Quorvane File Signer - Verify Signature";

std::string idOf(const SignatureKey& key) {
    // One character more than the ID's length, for the closing null that the conversion to
    // std::string needs.
    char id[kSignatureIdLength + 1];
    // The ID depends on the validity dates as well as the modulus, start first: the same modulus
    // with other dates is another signature ID.
    const int32_t validity[2] = {key.validFrom, key.validTo};
    signatureIdOf(key.modulus, validity, id);
    return id;
}

// Signs the file in place with test key 0; certificate: a file to embed, or "".
bool signFile(const std::string& path, const std::string& certificate, uint32_t flags) {
    // 1700000000 is Nov 14, 2023 22:13:20 GMT. That time and serial number 7 are what the
    // notarized case expects in the details, so they must change together.
    return check(appendSignatureTrailer(testcerts::testKey(0), path, certificate, 1700000000, 7,
                                        flags, TrailerVariant::Windowed) == kTrailerWritten,
                 "signs " + path);
}

// Builds a certificate in which the notary's key vouches for the subject's key, and returns its
// contents for the caller to write to a file. The names, the serial number 501 and the issue date
// are repeated in the expected details.
std::string certificateFor(const SignatureKey& subject, const SignatureKey& notary) {
    testcerts::CertificateRequest r;
    r.issuedBy = " Brantoval Test Notary";
    r.issuedTo = " Ann Example <ann@brantoval.example>";
    r.statement = "This certifies the signature <SIGNATUREID>.\r\n";
    std::copy(subject.modulus, subject.modulus + 32, r.subjectModulus);
    // The certificate is given the same validity as the key it certifies, so the two periods
    // cannot disagree.
    r.subjectValidFrom = r.certValidFrom = subject.validFrom;
    r.subjectValidTo = r.certValidTo = subject.validTo;
    r.serialNumber = 501;
    // Sep 13, 2020 12:26:40 GMT; the details are checked for the day only.
    r.issueDate = 1600000000;
    return testcerts::issueCertificate(r, notary);
}

// Holds the handles of one started program. They are closed in ended(), not by a destructor, so a
// successful start has to be followed by a call to it.
struct Process {
    PROCESS_INFORMATION pi{};
    bool start(const std::string& commandLine, const std::string& folder) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        // CreateProcessA wants a writable, null-terminated command line, so the const text is
        // copied and given its null.
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        return check(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    folder.c_str(), &si, &pi) != FALSE,
                     "starts: " + commandLine);
    }
    bool ended(int ms = 15000) {
        // Covers a process that never started as well as one already dealt with.
        if (pi.hProcess == nullptr) return false;
        bool done = WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0;
        // A program that has not closed in time is killed, so it cannot get in the way of later
        // steps, and the answer is false.
        if (!done) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        // Clearing the handles makes a second call return false instead of closing them twice.
        pi = {};
        return done;
    }
};

// The result line once the check has finished (it reads "Checking ..." while it runs).
std::string waitResult(HWND w, int ms = 60000) {
    std::string line;
    for (int waited = 0; waited < ms; waited += 100) {
        line = itemText(w, IDC_CHECK_RESULT);
        // Three texts do not count as a result: an empty line, the running check, and the
        // invitation of a window without a file. The line of an earlier check does count, so a
        // caller starting another check must first make sure that it has begun.
        if (!line.empty() && line.rfind("Checking", 0) != 0 &&
            line.rfind("Choose a file", 0) != 0) {
            pause(300);
            return itemText(w, IDC_CHECK_RESULT);  // read whole, not while it was being set
        }
        Sleep(100);
    }
    // The message includes the last line seen, which tells a check still running from a window
    // that never got a file.
    check(false, "the check finishes: " + line);
    return line;
}

// The colour the result icon shows most, as the screen has it: "green", "amber", "red", "grey",
// or "" when the icon is hidden.
std::string iconColour(HWND w) {
    HWND icon = GetDlgItem(w, IDC_CHECK_ICON);
    if (!IsWindowVisible(icon)) return "";
    RECT r;
    GetWindowRect(icon, &r);
    // The pixels come from the screen, not from the window's own drawing, so the icon must not be
    // covered by another window.
    HDC screen = GetDC(nullptr);
    int green = 0, amber = 0, red = 0, grey = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = GetPixel(screen, x, y);
            int R = GetRValue(c), G = GetGValue(c), B = GetBValue(c);
            // The ranges do not overlap, so a pixel counts once at most: (0,160,60) is green,
            // (240,170,0) amber, (200,30,30) red, (128,128,128) grey. White, black and blended
            // edges usually fall outside them all.
            if (G > 120 && R < 80 && B < 100)
                ++green;
            else if (R > 200 && G > 140 && G < 200 && B < 80)
                ++amber;
            else if (R > 160 && G < 70 && B < 70)
                ++red;
            else if (R > 110 && R < 160 && std::abs(R - G) < 8 && std::abs(G - B) < 8)
                ++grey;
        }
    }
    ReleaseDC(nullptr, screen);
    int best = std::max({green, amber, red, grey});
    // "none" means a visible icon with fewer than 50 pixels of its strongest colour, unlike "",
    // which means hidden. With 300 green and 20 grey pixels the answer is "green"; equal counts go
    // to the colour named first.
    if (best < 50) return "none";
    return best == green ? "green" : best == amber ? "amber" : best == red ? "red" : "grey";
}

// One file checked from the command line, as the file manager's verb starts it.
struct Expected {
    // shot names the screenshot and also starts each check's message, which shows the case that
    // failed.
    std::string file, shot;
    Verdict verdict;
    std::string colour;
    std::vector<std::string> details;  // parts the details must hold
};

// Runs one case in its own process: start with the file, wait for the result, compare line, icon
// and details, then close the window.
void checkOne(const std::string& vanecheck, const std::string& folder, const Expected& e) {
    Process p;
    if (!p.start("\"" + vanecheck + "\" \"" + e.file + "\"", folder)) return;
    if (HWND w = waitDialog(kCheckTitle)) {
        // Waiting for the result comes first, because the icon and details read next belong to the
        // finished check. The expected line is taken from verdictText, so its wording is not
        // repeated here.
        checkEqual(waitResult(w), verdictText(e.verdict).line, e.shot + ": result line");
        checkEqual(iconColour(w), e.colour, e.shot + ": icon");
        const std::string details = itemText(w, IDC_CHECK_DETAILS);
        for (const std::string& part : e.details)
            checkContains(details, part, e.shot + ": details");
        screenshot(w, e.shot);
        press(w, IDCANCEL);
    }
    // Stands outside the if, so the process is waited for, and killed if need be, even when its
    // window never appeared.
    check(p.ended(), e.shot + ": the window closes");
}

// COM objects end through Release, never through a pointer to their interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The file names of a drag, as the file manager offers them: CF_HDROP in global memory.
class FileNames : public IDataObject {
  public:
    explicit FileNames(const std::string& path) {
        // Each char becomes one wide character without a code page conversion, which is right for
        // ASCII paths.
        std::wstring wide(path.begin(), path.end());
        // Room for the header, the path and two nulls: one ends the name, the other the list. A
        // path of 10 characters takes 20 + 12 * 2 = 44 bytes.
        const size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
        // GMEM_ZEROINIT supplies both closing nulls and leaves the header's other fields at zero.
        // Movable memory has to be locked before it can be written through a pointer.
        names_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(names_));
        // The offset from the start of the block to the first name, which is copied directly
        // behind the header.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::copy(wide.begin(), wide.end(),
                  reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
        GlobalUnlock(names_);
    }
    // GetData hands out copies, so this block stays with the object and is freed here once.
    ~FileNames() { GlobalFree(names_); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the stack of dropFile, so nothing is counted and Release never deletes.
    // It must therefore outlive every use of its interface.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        // The receiver gets its own copy. With pUnkForRelease null it is the receiver who frees
        // that copy, and the names held here stay valid for another request.
        medium->hGlobal = OleDuplicateData(names_, CF_HDROP, 0);
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // tymed is a set of bits, so a request that lists other media beside global memory is
        // accepted too.
        return format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0
                   ? S_OK
                   : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // COM asks for a null ptd here even when the call is not implemented.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        // Only formats that can be fetched are listed; there are none to set, as SetData is not
        // implemented.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

  private:
    HGLOBAL names_ = nullptr;
};

// A drag that lets go after a few steps, as a mouse button released over the window would.
class LetGo : public IDropSource {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
            *object = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
        if (escape) return DRAGDROP_S_CANCEL;
        // The first two calls let the drag go on and the third drops, so the window sees the drag
        // arrive before the file is released. Escape is tested first and cancels at any step.
        return ++steps_ >= 3 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

  private:
    int steps_ = 0;
};

#pragma GCC diagnostic pop

// Drags the file onto the middle of the window and drops it there, through OLE as the file
// manager does.
bool dropFile(HWND w, const std::string& path) {
    RECT r;
    // The point aimed at is the middle of the details field. OLE finds the drop target under the
    // cursor, so the cursor has to be there before the drag begins.
    GetWindowRect(GetDlgItem(w, IDC_CHECK_DETAILS), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pause(300);
    FileNames names(path);
    LetGo source;
    DWORD effect = DROPEFFECT_NONE;
    // Returns only when the drag is over, so the two objects on the stack live long enough. The
    // calling thread must have called OleInitialize before.
    const HRESULT result = DoDragDrop(&names, &source, DROPEFFECT_COPY, &effect);
    // Both are needed: the drop can be carried out while the target refuses the file, and then
    // effect is not DROPEFFECT_COPY.
    return check(result == DRAGDROP_S_DROP && effect == DROPEFFECT_COPY,
                 "the drop is taken: result " + std::to_string(static_cast<long>(result)) +
                     ", effect " + std::to_string(effect));
}

}  // namespace

void verifier(const std::string& exe) {
    const std::string prog = exe.substr(0, exe.rfind('\\') + 1);
    const std::string vanecheck = prog + "vanecheck.exe";
    const std::string base = prog.substr(0, prog.rfind('\\', prog.size() - 2) + 1);
    const std::string files = base + "files\\";
    CreateDirectoryA(files.c_str(), nullptr);

    const SignatureKey& signer = testcerts::testKey(0);
    const SignatureKey& notary = testcerts::testKey(1);
    writeFileText(files + "trusted.txt",
                  "# the notary of these tests\r\nnotary:" + idOf(notary) + "\r\n");
    settingsKey().writeText(kTrustedListValue, files + "trusted.txt");
    // With an address set, the look-up button is expected to be enabled after a check; before one
    // it must still be disabled.
    settingsKey().writeText(kIdLookupUrlValue, "http://ids.brantoval.example/");

    const std::string letter = "Dear reader,\r\nthis file is signed.\r\n";
    writeFileText(files + "certificate.cer", certificateFor(signer, notary));
    writeFileText(files + "notarized.txt", letter);
    // The certificate file has to exist by now, since signing embeds it from disk.
    signFile(files + "notarized.txt", files + "certificate.cer", TRAILER_NOTARIZED);
    writeSignerInformation(files + "signer.nci", "Ann Example", "Main St. 1\r\nTown",
                           SignerInformationForm::Windowed);
    writeFileText(files + "unnotarized.txt", letter);
    // Here the signer's own information is embedded in place of a certificate and the notarized
    // flag is left out, so the name is shown as the signer's own statement.
    signFile(files + "unnotarized.txt", files + "signer.nci", 0);
    writeFileText(files + "changed.txt", letter);
    signFile(files + "changed.txt", "", 0);
    std::vector<uint8_t> bytes = readFileBytes(files + "changed.txt");
    // Byte 5 is the r of "reader", and flipping bit 0x20 makes it R. The length and the signature
    // stay as they were, so the contents alone no longer match.
    bytes[5] ^= 0x20;
    writeFileText(files + "changed.txt", std::string(bytes.begin(), bytes.end()));
    writeFileText(files + "unsigned.txt", letter);
    ZipMember member;
    member.name = "readme.txt";
    member.data = letter;
    const std::string zip = buildZip({member});
    writeFileText(files + "signed.zip", zip);
    signFile(files + "signed.zip", "", 0);
    // Read again after signing, so the extra bytes land behind the signature. They begin with PK 5
    // 6, the mark of a ZIP file's end record.
    bytes = readFileBytes(files + "signed.zip");
    writeFileText(files + "appended.zip",
                  std::string(bytes.begin(), bytes.end()) + "PK\x05\x06 added later");
    writeFileText(files + "payload.zip", zip);
    // The count passed below must agree with these five texts.
    const std::string texts[5] = {"Welcome.", "\\unzipped\\", "", idOf(signer), ""};
    check(BuildStubbedArchive(prog + "sfx.bin", 1, 5, texts, files + "payload.zip",
                              files + "self-extractor.exe"),
          "a self-extractor is built");
    // Signed last, so that the signature covers both the stub and the archive behind it.
    signFile(files + "self-extractor.exe", "", TRAILER_EXECUTABLE);

    const std::string signerId = idOf(signer);
    const std::vector<Expected> cases = {
        {files + "notarized.txt",
         "valid-notarized",
         Verdict::Valid,
         "green",
         {"Signature ID: " + signerId, "Signed Nov 14, 2023 22:13:20 GMT, serial number 7",
          "Notary: Brantoval Test Notary (notary ID " + idOf(notary) + ")",
          "Certified name and e-mail: Ann Example <ann@brantoval.example>",
          "Serial number 501, issued Sep 13, 2020", "Trusted notaries: " + files + "trusted.txt"}},
        {files + "unnotarized.txt",
         "valid-unnotarized",
         Verdict::Untrusted,
         "amber",
         {"the signer's own statement, not confirmed by a notary", "Name: Ann Example"}},
        {files + "changed.txt", "changed", Verdict::Changed, "red", {"Reason: "}},
        {files + "unsigned.txt", "unsigned", Verdict::Unsigned, "grey", {"Size: "}},
        {files + "appended.zip",
         "data-after-signature",
         Verdict::DataAfterSignature,
         "red",
         {"Reason: "}},
        {files + "self-extractor.exe",
         "self-extractor",
         Verdict::Untrusted,
         "amber",
         {"Signature ID: " + signerId}},
        {files + "signed.zip",
         "signed-zip",
         Verdict::Untrusted,
         "amber",
         {"Signature ID: " + signerId}},
    };
    // One after another, never side by side: the windows share one title, by which they are found.
    for (const Expected& e : cases) checkOne(vanecheck, prog, e);

    // Copy details, and a file dropped on a window opened without one.
    Process p;
    if (!p.start("\"" + vanecheck + "\"", prog)) return;
    HWND w = waitDialog(kCheckTitle);
    if (!w) return;
    check(!enabled(w, IDC_CHECK_COPY) && !enabled(w, IDC_CHECK_LOOKUP),
          "nothing to copy or look up before a check");
    screenshot(w, "empty-window");
    // Needed on this thread before the first DoDragDrop.
    OleInitialize(nullptr);
    dropFile(w, files + "notarized.txt");
    // The window still shows its invitation to choose a file, which waitResult passes over, so the
    // first real line belongs to the dropped file.
    checkEqual(waitResult(w), verdictText(Verdict::Valid).line, "the dropped file is checked");
    checkEqual(itemText(w, IDC_CHECK_FILE), "File: notarized.txt", "the dropped file's name");
    check(enabled(w, IDC_CHECK_LOOKUP), "Look up the ID with a lookup address set");
    screenshot(w, "dropped");
    OpenClipboard(nullptr);
    // Emptied before Copy is pressed, so any text found afterwards was put there by the button and
    // not left from before.
    EmptyClipboard();
    CloseClipboard();
    press(w, IDC_CHECK_COPY);
    std::string copied;
    // The copy is made in the other process, so the clipboard is read again every 100 ms until it
    // holds text, for about 5 seconds.
    for (int waited = 0; waited < 5000 && copied.empty(); waited += 100) {
        Sleep(100);
        copied = ui::win32::clipboardText(nullptr);
    }
    checkEqual(copied, itemText(w, IDC_CHECK_DETAILS), "Copy details: the clipboard holds them");
    checkContains(copied, "Result: " + std::string(verdictText(Verdict::Valid).line),
                  "the clipboard names the result");

    // A 4 GiB file, sparse: the check shows how far it has read, and Cancel stops it.
    const std::string huge = files + "huge.bin";
    HANDLE h = CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size;
    // 4 * 2^30 = 4294967296, one more than 32 bits can hold, so the shift has to be done in 64
    // bits.
    size.QuadPart = int64_t{4} << 30;
    // Moving the pointer and then setting the end there gives the file its length without writing
    // any data. The order matters, as SetEndOfFile works at the current position.
    check(h != INVALID_HANDLE_VALUE && SetFilePointerEx(h, size, nullptr, FILE_BEGIN) &&
              SetEndOfFile(h),
          "a 4 GiB sparse file");
    // The file was opened with no sharing, so the program could not read it while this handle is
    // open.
    CloseHandle(h);
    dropFile(w, huge);
    int position = 0;
    // Stops as soon as the bar has reached 20, so the check is still running when its Cancel
    // button, text and picture are looked at. The limit is about 30 seconds.
    for (int waited = 0; waited < 30000 && position < 20; waited += 50) {
        position =
            static_cast<int>(SendMessageA(GetDlgItem(w, IDC_CHECK_PROGRESS), PBM_GETPOS, 0, 0));
        Sleep(50);
    }
    check(position >= 20, "the progress bar moves: " + std::to_string(position));
    check(IsWindowVisible(GetDlgItem(w, IDC_CHECK_CANCEL)) != FALSE, "Cancel is shown");
    checkStarts(itemText(w, IDC_CHECK_PROGRESS_TEXT), "Reading the file: ", "the progress line");
    screenshot(w, "large-file-progress");
    press(w, IDC_CHECK_CANCEL);
    // The line reads "Checking ..." until the check has really stopped, so this also waits for the
    // cancel to take effect before the button and icon are examined.
    checkEqual(waitResult(w), kCancelledLine, "Cancel stops the check");
    check(!IsWindowVisible(GetDlgItem(w, IDC_CHECK_CANCEL)), "Cancel is hidden again");
    // "" means that the icon is hidden; a visible icon without a clear colour would give "none"
    // and fail.
    checkEqual(iconColour(w), "", "no icon for a cancelled check");
    screenshot(w, "large-file-cancelled");

    // Open another file: the Open dialog chooses the next one.
    press(w, IDC_CHECK_OPEN);
    if (chooseInFileDialog("Verify the Signature of a File", files + "signed.zip", "open-dialog")) {
        // The cancelled check's line stays until the new check has begun.
        for (int waited = 0; waited < 10000 && itemText(w, IDC_CHECK_FILE) != "File: signed.zip";
             waited += 100) {
            Sleep(100);
        }
        // Reports the failure if the loop above ran out of time, and shows that the line read next
        // belongs to this file.
        checkEqual(itemText(w, IDC_CHECK_FILE), "File: signed.zip", "the chosen file's name");
        checkEqual(waitResult(w), verdictText(Verdict::Untrusted).line,
                   "the chosen file is checked");
    }
    press(w, IDCANCEL);
    check(p.ended(), "the window closes");
    // Deleted after the program has ended, when it can no longer hold the file open.
    DeleteFileA(huge.c_str());
}

}  // namespace gui
