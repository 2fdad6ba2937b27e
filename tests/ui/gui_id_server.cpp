// The ID entry dialog under Wine against the test ID server (prepare_id-server.sh): ADD verified
// by the server, CONFIRM with the numbers it issued, a silent server and a 404 each saved to an
// ".ent" file that holds the request sent, and REVOKE moving the signature's files. Then a new
// signature registered with the directory service vaneid itself: ADD, the two numbers read from
// the mail in its outbox, CONFIRM typed as a user would, the entry at /id/<ID>; the notary's
// certificate from the mail (the one served at /certificates/<ID>.cer) added to the signature, a
// file signed with it, REVOKE, /id/<ID> says revoked, and vaneverify, trusting that notary and
// asking the directory, finds the file signed before valid with a note and one signed after it
// invalid.
#include <winsock2.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <string>

#include "signer/win32/resource.h"
#include "tests/signer/fixtures.h"
#include "tests/ui/gui_driver.h"

namespace gui {

namespace {

// Dialogs are found by their exact titles, so a change of wording in the program has to be
// repeated here. Several checks also rely on the title to tell that no such form is open.
const char* const kEntryTitle =
    "Submit Your Signature to ID Server - Please enter information to be submitted.";
const char* const kAgreementTitle = "Please read carefully before continue.";
// One pass phrase serves the agreement, the signing dialog and vanecli's -p, so both prepared
// signatures, the one in subject.txt and the one in next.txt, must have been made with it.
const char* const kPassPhrase = "submitter phrase";

// Bytes are taken over unchanged, line ends and zero bytes included, so the result can be compared
// with a binary request as well as searched as text.
std::string fileText(const std::string& path) {
    std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Blank text gives "", which callers test for to learn that the prepared ID is absent.
std::string firstWord(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    return word;
}

// One line to the server's control port, its one-line answer back.
std::string serverCommand(int port, const std::string& line) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // A refused connection leaves the answer empty, and an empty answer fails the callers' checks
    // instead of stopping the run here.
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string out = line + "\n";
        send(s, out.data(), static_cast<int>(out.size()), 0);
        char buffer[4096];
        int n;
        // TCP may deliver the line in pieces, so reading goes on until a newline has come, the
        // peer closes (0) or an error occurs (negative).
        while (answer.find('\n') == std::string::npos &&
               (n = recv(s, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    closesocket(s);
    // Cuts at the first CR or LF, so "AB12 CD34\r\n" becomes "AB12 CD34". Without a line end
    // find_first_of gives npos and the whole text is kept.
    return answer.substr(0, answer.find_first_of("\r\n"));
}

// Two lower-case digits per byte, high half first: 0x4a gives 4 and 10, hence "4a". The unsigned
// loop variable matters, as a negative char would index outside the table. The case has to agree
// with the control port's answer to LAST, which is compared as plain text.
std::string hexOf(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Runs a program and returns what it wrote to its standard output (and its exit code, when asked).
std::string runCapture(const std::string& commandLine, DWORD* exitCode = nullptr) {
    // TRUE makes both pipe handles inheritable, which the child needs in order to write to its
    // end.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return "";
    // The read end stays with this process. Only the write end, and standard input, are meant for
    // the child.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    // Error output goes into the same pipe, so the returned text holds both streams in the order
    // they were written.
    si.hStdOutput = si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes a writable command line, so it gets a copy and not the caller's const
    // string.
    std::string command = commandLine;
    std::string out;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &si, &pi)) {
        // This process must drop its own write end before reading. While it stayed open, ReadFile
        // would never report the end of the pipe and the loop below would hang after the child had
        // finished.
        CloseHandle(writeEnd);
        // Marks the handle as closed, so the CloseHandle after this block acts only when the
        // program could not be started.
        writeEnd = nullptr;
        char buffer[4096];
        DWORD n = 0;
        // The pipe is emptied before the wait for the process. The other way round, a child with
        // more output than the pipe holds would block on writing while this side waited for it to
        // end.
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
            out.append(buffer, n);
        WaitForSingleObject(pi.hProcess, 30000);
        // 99 stands for an exit code that could not be read. If the program never started,
        // *exitCode is left as the caller set it, so callers should preset it.
        if (exitCode && !GetExitCodeProcess(pi.hProcess, exitCode)) *exitCode = 99;
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (writeEnd) CloseHandle(writeEnd);
    CloseHandle(readEnd);
    return out;
}

// Submit in the steps window: the ID entry dialog, once it is there.
HWND openEntry(HWND steps) {
    // The result is null if the dialog does not appear, so each caller tests it before using the
    // form.
    press(steps, IDC_SUBMIT);
    return waitDialog(kEntryTitle);
}

// Submit in the entry dialog, then the agreement accepted with the pass phrase.
void submitAndAgree(HWND entry, const std::string& shot = "") {
    // The agreement comes up only after the entry's own Submit, and the request goes out once it
    // is accepted. If it never shows, the function just returns, and the caller's acknowledge for
    // the server's answer reports the failure.
    press(entry, IDOK);
    HWND agreement = waitDialog(kAgreementTitle);
    if (!agreement) return;
    // The picture is taken before the pass phrase is typed in.
    if (!shot.empty()) screenshot(agreement, shot);
    setItemText(agreement, IDC_AGREEMENT_PASS, kPassPhrase);
    press(agreement, IDOK);
    waitGone(agreement);
}

// The message box with this title: its text, after a picture and OK.
std::string acknowledge(const std::string& title, const std::string& shot, int button = IDOK) {
    HWND box = waitDialog(title, 60000);
    if (!box) return "";
    // The text has to be read before the button is pressed, because the box is gone afterwards.
    // With no box the function returns "", which cannot hold the words the callers look for. An
    // empty shot name skips the picture, and button lets a Yes/No box be answered as well.
    std::string text = itemText(box, kMessageText);
    if (!shot.empty()) screenshot(box, shot);
    press(box, button);
    waitGone(box);
    return text;
}

// GET path from the service on port: the whole reply, header and body.
std::string httpGet(int port, const std::string& path) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        // An HTTP/1.0 request without keep-alive makes the server close the connection after its
        // reply. The loop below depends on that: it reads until recv returns 0 and does not look
        // at a length header.
        std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        int n;
        while ((n = recv(s, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<size_t>(n));
    }
    closesocket(s);
    return reply;
}

// The path of the mail in folder that holds marker, waiting for it to arrive; "" if none does.
std::string mailWith(const std::string& folder, const std::string& marker) {
    // Up to 100 passes with a pause of 100 ms after each, so about ten seconds before giving up.
    // The folder is listed afresh on each pass because the mail may be written after the dialog
    // has reported success.
    for (int tries = 0; tries < 100; ++tries) {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "*.eml").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                // The name is appended directly, so folder must end with a backslash.
                const std::string path = folder + found.cFileName;
                // The first file in listing order that holds the marker wins, so a marker has to
                // be specific to one mail.
                if (fileText(path).find(marker) != std::string::npos) {
                    FindClose(h);
                    return path;
                }
            } while (FindNextFileA(h, &found));
            FindClose(h);
        }
        pause(100);
    }
    return "";
}

// The text after label on its line in the mail of folder that has it.
std::string mailValue(const std::string& folder, const std::string& label) {
    // The leading line break ties the label to the start of a line, so the same words in the
    // middle of a sentence do not match.
    const std::string mail = mailWith(folder, "\r\n" + label);
    if (mail.empty()) return "";
    const std::string text = fileText(mail);
    // Skips the line break (2) and the label. For "\r\nConf. #1: ABCD1234\r\n" found at 0, the
    // label has 10 characters, so the value starts at 12. The next line break is at 20, which
    // leaves 8 characters.
    size_t at = text.find("\r\n" + label) + 2 + label.size();
    return text.substr(at, text.find("\r\n", at) - at);
}

// vaneverify on file, trusting the directory's notary and asking the directory: its exit code and
// its words.
DWORD vaneverify(const std::string& root, int port, const std::string& file, std::string& words) {
    // Preset to 99 so that a verifier which could not be started is not taken for exit code 0, a
    // valid file.
    DWORD code = 99;
    words = runCapture("\"" + root + "prog\\vaneverify.exe\" --trusted \"" + root +
                           "trusted.txt\" --lookup http://127.0.0.1:" + std::to_string(port) +
                           " \"" + file + "\"",
                       &code);
    return code;
}

// The certificate the directory's notary issued on CONFIRM: mailed to the certificate address and
// served at /certificates/<ID>.cer, the same bytes; added to the signature with Add Notarization.
// Then Sign Other Files signs in\before.txt with the notarized signature into out\before.txt.
void notarizeAndSign(HWND steps, const std::string& root, int port, const std::string& id) {
    // This mail exists only after CONFIRM has been accepted, so the function must run between the
    // CONFIRM and REVOKE steps of registerWithDirectory. It leaves out\before.txt behind, which is
    // verified again after the revocation.
    const std::string mail = mailWith(root + "vaneid\\outbox\\", "Digital Certificate-----");
    if (!check(!mail.empty(), "the certificate mailed on CONFIRM")) return;
    const std::string text = fileText(mail);
    checkContains(text, "To: ann@example.org\r\n", "to the certificate address");
    const std::string endLine = "-----End of Digital Certificate-----\r\n";
    const size_t start = text.find("-----Quorvane: Digital Certificate-----");
    const size_t end = text.find(endLine, start);
    // Takes the block from its opening line up to and including the line break of its closing
    // line. With start 400, end 1900 and an endLine of 38 characters the length is 1900 + 38 - 400
    // = 1538. If either line is missing the result is "", which the comparison below rejects.
    const std::string mailed = start == std::string::npos || end == std::string::npos
                                   ? ""
                                   : text.substr(start, end + endLine.size() - start);
    const std::string served = httpGet(port, "/certificates/" + id + ".cer");
    checkContains(served.substr(0, served.find("\r\n")), " 200 ", "/certificates/<ID>.cer served");
    const size_t body = served.find("\r\n\r\n");
    // The body starts 4 characters after the position found, past the two line breaks that end the
    // header. The comparison covers every byte, so an extra line end on either side fails it.
    check(!mailed.empty() && body != std::string::npos && served.substr(body + 4) == mailed,
          "the served certificate is the mailed one (" + std::to_string(mailed.size()) + " bytes)");

    press(steps, IDC_ADDNOTARY);
    // The whole mail file is chosen, headers included, so this also shows that the program finds
    // the certificate block inside surrounding text.
    if (!chooseInFileDialog("Open File Containing Digital Certificate", mail)) return;
    HWND preview = waitDialog("Add Notarization to Signature: ID = " + id);
    if (!check(preview != nullptr, "the mailed certificate previewed")) return;
    screenshot(preview, "vaneid-certificate-preview");
    press(preview, IDOK);
    checkStarts(acknowledge("A New Notary Certificate Added", "vaneid-certificate-added"),
                "The following notary certificate has been successfully added.",
                "Add Notarization with the directory's certificate");

    press(steps, IDC_STEP3);
    HWND signing = waitDialog(kSigningTitle);
    if (!signing) return;
    checkContains(itemText(signing, IDC_SIGNATURE_TEXT), "The signature is notarized by 1 ",
                  "the signing window shows the signature notarized");
    const std::string in = root + "in\\", out = root + "out\\";
    CreateDirectoryA(in.c_str(), nullptr);
    CreateDirectoryA(out.c_str(), nullptr);
    // The content is plain text made here, so the signed file depends on nothing but this run.
    writeFileText(in + "before.txt", "Signed before the revocation.\r\n");
    press(signing, IDC_SIGN_OTHER);
    // The pass phrase is asked for before the file dialogs, so it has to be entered before waiting
    // for the Open dialog.
    enterPassPhrase(kPassPhrase);
    HWND open = waitDialog("Open File to be Signed");
    if (!open) return;
    chooseFile(open, in + "before.txt");
    waitGone(open);
    HWND save = waitDialog("Save Signed File As...");
    if (!save) return;
    chooseFile(save, out + "before.txt");
    waitGone(save);
    // Gives the signing time to finish and the status line time to change before it is read.
    pause(1000);
    checkEqual(itemText(signing, IDC_STATUS), "File is successfully signed.", "before.txt signed");
    screenshot(signing, "vaneid-signed-notarized");
    std::string words;
    DWORD code = vaneverify(root, port, out + "before.txt", words);
    check(code == 0, "vaneverify: signed and notarized by the trusted notary: 0 (" +
                         std::to_string(code) + ") " + words);
    // The first word of notary.txt is the notary's ID. Finding it in the output ties the result to
    // the directory's own notary, not just to some accepted one.
    checkContains(words, "notary ID " + firstWord(fileText(root + "notary.txt")),
                  "vaneverify names the directory's notary");
    press(signing, IDC_SIGNING_EXIT);
    waitGone(signing);
}

// Registers the signature of root\user\next with vaneid as a new user would.
void registerWithDirectory(const std::string& exe, const std::string& root,
                           const std::string& sig) {
    const std::string id = firstWord(fileText(root + "next.txt"));
    // atoi gives 0 for text without a number, so a port file with no usable content fails the
    // check below.
    const int port = std::atoi(fileText(root + "vaneid-port").c_str());
    if (!check(!id.empty() && port > 0, "vaneid of the native build on loopback")) return;
    for (const char* ext : {".key", ".txt"}) {
        // The revocation in idServer has already emptied the signature folder, so these two files
        // make this the only signature in it. FALSE lets a copy from an earlier run be
        // overwritten.
        CopyFileA((root + "user\\next\\" + id + ext).c_str(), (sig + id + ext).c_str(), FALSE);
    }
    // Only the port changes: the submit address written by idServer stays, so the same URL path
    // now leads to vaneid. These values are written while the program is not running, since it
    // reads them at start and stores settings of its own at exit.
    settingsKey().writeNumber("IdSubmitPort", port);
    settingsKey().writeText("DefZIPKeyFile", sig + id + ".key");
    if (!startProgram(exe)) return;
    HWND steps = waitDialog(kStepsTitle);
    HWND entry = steps ? openEntry(steps) : nullptr;
    if (!entry) return;
    checkStarts(itemText(entry, IDC_ENTRY_SELECTION), "ID=" + id + "\r\n", "the new signature");
    setItemText(entry, IDC_ENTRY_CEMAIL, "ann@example.org");
    submitAndAgree(entry);
    std::string reply = acknowledge("Signature ID Successfully Submitted", "vaneid-added");
    checkContains(reply, "have been sent to ann@example.org", "vaneid ADD: where the numbers went");
    waitGone(entry);
    const std::string outbox = root + "vaneid\\outbox\\";
    const std::string n1 = mailValue(outbox, "Conf. #1: ");
    const std::string n2 = mailValue(outbox, "Conf. #2: ");
    // The lengths are checked because mailValue returns "" when no mail arrived, and the CONFIRM
    // below would then be typed with empty fields.
    check(n1.size() == 8 && n2.size() == 8, "the mail names the two numbers: " + n1 + " " + n2);
    checkContains(httpGet(port, "/id/" + id), " 404 ", "pending: not listed yet");

    // The steps window is looked up again after each submission, so no handle from before the
    // entry dialog is relied on.
    steps = waitDialog(kStepsTitle);
    if (!steps || !(entry = openEntry(steps))) return;
    // Confirm has to be chosen before typing, as the two number fields are disabled while Add is
    // selected.
    press(entry, IDC_ENTRY_CONFIRM);
    setItemText(entry, IDC_ENTRY_CONF1, n1);
    setItemText(entry, IDC_ENTRY_CONF2, n2);
    screenshot(entry, "vaneid-confirm");
    submitAndAgree(entry);
    checkContains(acknowledge("Signature ID Successfully Submitted", "vaneid-confirmed"),
                  "is now listed at the Signature ID Server", "vaneid CONFIRM accepted");
    waitGone(entry);
    std::string listed = httpGet(port, "/id/" + id);
    checkContains(listed, "\"state\":\"confirmed\"", "/id/<ID> lists it");
    checkContains(listed, "\"name\":\"Ann Author\"", "with the owner's name");

    steps = waitDialog(kStepsTitle);
    if (!steps) return;
    notarizeAndSign(steps, root, port, id);
    pause(1100);  // the revocation a second after the signing
    steps = waitDialog(kStepsTitle);
    if (!steps || !(entry = openEntry(steps))) return;
    press(entry, IDC_ENTRY_REVOKE);
    submitAndAgree(entry);
    checkContains(acknowledge("Signature ID Successfully Submitted", "vaneid-revoked"),
                  "has been revoked at the Signature ID Server", "vaneid REVOKE accepted");
    waitGone(entry);
    checkContains(httpGet(port, "/id/" + id), "\"state\":\"revoked\"", "/id/<ID> says revoked");
    // The move is checked here also because the file signed after the revocation is made with the
    // key from this folder.
    check(GetFileAttributesA((sig + "revoked\\" + id + ".key").c_str()) != INVALID_FILE_ATTRIBUTES,
          "the revoked key moved to revoked\\");
    steps = waitDialog(kStepsTitle);
    if (!steps) return;
    press(steps, IDC_STEPS_EXIT);
    waitProgramEnd();

    // A file signed after the revocation, with the key the owner kept.
    pause(1100);
    const std::string out = root + "out\\";
    writeFileText(out + "plain.txt", "Signed after the revocation.\r\n");
    // The command-line signer is used because the key now lies in revoked\, outside the signature
    // folder. -k and -p are joined to their values, so the quotes enclose the option and value
    // together. Its exit code is not asked for; a missing after.txt shows up in the verification
    // below.
    runCapture("\"" + root + "prog\\vanecli.exe\" \"-k" + sig + "revoked\\" + id + ".key\" \"-p" +
               kPassPhrase + "\" \"" + out + "plain.txt\" \"" + out + "after.txt\"");
    std::string words;
    DWORD code = vaneverify(root, port, out + "after.txt", words);
    check(code == 1, "vaneverify: signed after the revocation: 1 (" + std::to_string(code) + ")");
    checkContains(words, "INVALID: the signature ID was revoked on", "naming the revocation");
    // Uses the file left by notarizeAndSign. The same file gave 0 before the revocation, so only
    // the directory's answer has changed in between.
    code = vaneverify(root, port, out + "before.txt", words);
    check(code == 0, "vaneverify: signed before the revocation: still 0 (" + std::to_string(code) +
                         ") " + words);
    checkContains(words, "after the file was signed (the directory)", "with a note");
}

}  // namespace

// Two runs of the program. The first works through the test server's cases with one signature,
// each building on the last: CONFIRM needs the numbers from ADD, and the damaged-key case needs
// the folder REVOKE has emptied. The second run belongs to registerWithDirectory. A missing window
// ends the test early, as later steps could not work without it.
void idServer(const std::string& exe) {
    clearSignerSettings();
    const std::string base = exe.substr(0, exe.rfind('\\'));
    // Goes two levels up and keeps the final backslash: for C:\t\prog\signer.exe base is C:\t\prog
    // and root is C:\t\, so names can be appended to root directly.
    const std::string root = base.substr(0, base.rfind('\\') + 1);
    const std::string sig = root + "user\\sig\\";
    const std::string id = firstWord(fileText(root + "subject.txt"));
    std::istringstream ports(fileText(root + "id-ports"));
    int httpPort = 0, controlPort = 0;
    ports >> httpPort >> controlPort;
    if (!check(!id.empty() && httpPort > 0, "signature and ID server prepared")) return;
    WSADATA wsa;
    // Winsock must be started before the first socket call in serverCommand or httpGet, and stays
    // up until registerWithDirectory has returned.
    WSAStartup(MAKEWORD(1, 1), &wsa);
    {
        // The block closes the settings key before the program is started, and the program finds
        // every value in place when it first reads them.
        platform::SettingsKey key = settingsKey();
        key.writeText("UserProfDir", root + "user\\");
        key.writeText("SigFolder", sig);
        key.writeText("DefZIPKeyFile", sig + id + ".key");
        key.writeText("DefYourname", "Ann Author");
        key.writeText("DefAddress", "1 Harbour Road\r\nPort Town");
        key.writeText("DefPhone", "555 0100");
        key.writeText("IdSubmitUrl", "http://127.0.0.1/cgi-bin/submitid.cgi");
        key.writeNumber("IdSubmitPort", httpPort);
        // Keeps the wait short in the case of the silent server, where the program has to run into
        // its receive time-out.
        key.writeNumber("HttpReceiveTimeout", 3);
    }
    if (!startProgram(exe)) return;
    HWND steps = waitDialog(kStepsTitle);
    if (!steps) return;

    // ADD: the fields come from the settings; the server verifies the request and issues numbers.
    HWND entry = openEntry(steps);
    if (!entry) return;
    checkEqual(itemText(entry, IDC_ENTRY_OWNER), "Ann Author", "owner from DefYourname");
    checkEqual(itemText(entry, IDC_ENTRY_ADDRESS), "1 Harbour Road\r\nPort Town", "address");
    checkStarts(itemText(entry, IDC_ENTRY_SELECTION),
                "ID=" + id + "\r\nValid From: ", "chosen signature");
    check(!enabled(entry, IDC_ENTRY_CONF1) && !enabled(entry, IDC_ENTRY_CONF2),
          "confirmation fields disabled for Add");
    setItemText(entry, IDC_ENTRY_CEMAIL, "ann@example.org");
    screenshot(entry, "id-entry-add");
    submitAndAgree(entry, "submit-agreement");
    std::string reply = acknowledge("Signature ID Successfully Submitted", "id-submitted");
    checkContains(reply, "Your ID entry for signature " + id + " has been received.",
                  "ADD: the server's reply body");
    check(waitGone(entry), "the dialog closes after a success");
    std::string n1, n2;
    {
        // This server hands out the numbers through its control port, so no mail has to be read
        // here. A refused or empty answer leaves both strings empty and fails the length check.
        std::istringstream numbers(serverCommand(controlPort, "ISSUED " + id));
        numbers >> n1 >> n2;
    }
    check(n1.size() == 8 && n2.size() == 8, "two numbers issued: " + n1 + " " + n2);

    // CONFIRM with the issued numbers, typed in lower case with blanks.
    steps = waitDialog(kStepsTitle);
    if (!steps || !(entry = openEntry(steps))) return;
    checkEqual(itemText(entry, IDC_ENTRY_CEMAIL), "ann@example.org", "contact e-mail kept");
    press(entry, IDC_ENTRY_CONFIRM);
    check(enabled(entry, IDC_ENTRY_CONF1) && enabled(entry, IDC_ENTRY_CONF2),
          "confirmation fields enabled for Confirm");
    auto lower = [](std::string t) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    // The server accepts the numbers only if the blanks and the letter case are evened out
    // somewhere on the way, so this covers a user's careless typing.
    setItemText(entry, IDC_ENTRY_CONF1, "  " + lower(n1) + " ");
    setItemText(entry, IDC_ENTRY_CONF2, lower(n2));
    screenshot(entry, "id-entry-confirm");
    submitAndAgree(entry);
    checkContains(acknowledge("Signature ID Successfully Submitted", ""), "is now listed.",
                  "CONFIRM accepted by the server");
    waitGone(entry);

    // A silent server (message A after the receive time-out) and a 404 (message B): each saved.
    struct Failure {
        // mode is both the word sent after "MODE " and part of the picture names and check labels;
        // lead is the sentence that tells the two messages apart; file is the name to save under.
        const char* mode;
        const char* lead;
        const char* file;
    } failures[] = {
        {"silent", "The Internet link may be down. ", "silent.ent"},
        {"notfound", "The Server may be busy or under maintenance. ", "notfound.ent"},
    };
    for (const Failure& f : failures) {
        // The mode has to be set before the form is submitted, and it stays until the next MODE
        // command.
        serverCommand(controlPort, std::string("MODE ") + f.mode);
        steps = waitDialog(kStepsTitle);
        if (!steps || !(entry = openEntry(steps))) return;
        submitAndAgree(entry);
        // Yes accepts the offer to save, which opens the file dialog answered below.
        std::string offer = acknowledge("Unable to connect to Signature ID Server",
                                        std::string("save-offer-") + f.mode, IDYES);
        checkStarts(offer,
                    std::string("Quorvane File Signer is unable to connect to the Signature ID "
                                "Server. ") +
                        f.lead,
                    std::string(f.mode) + ": the message");
        const std::string saved = root + f.file;
        chooseInFileDialog("Save data to file...", saved,
                           f.mode == std::string("silent") ? "save-dialog" : "");
        std::string done =
            acknowledge("Your data has been saved to a file", std::string("saved-") + f.mode);
        checkStarts(done,
                    "The data you want to submit to the Signature ID Server has been saved to "
                    "file:\n" +
                        saved,
                    std::string(f.mode) + ": saved message");
        check(waitGone(entry), std::string(f.mode) + ": the dialog closes after saving");
        // LAST returns the latest request in hex, so it must be asked before the next submission.
        // In hex there are two digits per byte: an answer of 1200 digits means a file of 600
        // bytes. The test for an empty answer keeps an empty file from matching it.
        const std::string sent = serverCommand(controlPort, "LAST");
        check(!sent.empty() && hexOf(fileText(saved)) == sent,
              std::string(f.mode) + ": the file holds the request sent, byte for byte (" +
                  std::to_string(sent.size() / 2) + " bytes)");
        // The byte comparison shows that the file equals what was sent; this shows that the saved
        // request is also well formed and its signature checks out.
        checkContains(runCapture("\"" + root + "testkit.exe\" request-verify \"" + saved + "\""),
                      "result: 0", std::string(f.mode) + ": the saved entry verifies");
    }
    serverCommand(controlPort, "MODE normal");

    // REVOKE: after the server's answer the signature's files move to revoked\.
    writeFileText(sig + id + ".cel", "list\r\n");
    steps = waitDialog(kStepsTitle);
    if (!steps || !(entry = openEntry(steps))) return;
    press(entry, IDC_ENTRY_REVOKE);
    screenshot(entry, "id-entry-revoke");
    submitAndAgree(entry);
    checkContains(acknowledge("Signature ID Successfully Submitted", ""), "has been revoked.",
                  "REVOKE accepted by the server");
    waitGone(entry);
    for (const char* ext : {".key", ".txt", ".cel"}) {
        check(GetFileAttributesA((sig + "revoked\\" + id + ext).c_str()) != INVALID_FILE_ATTRIBUTES,
              std::string("revoked\\ holds ") + ext);
        // Checked as well as the new place, so that a copy left behind in the signature folder
        // would be noticed.
        check(GetFileAttributesA((sig + id + ext).c_str()) == INVALID_FILE_ATTRIBUTES,
              std::string("the folder no longer holds ") + ext);
    }
    steps = waitDialog(kStepsTitle);
    if (!steps) return;
    pause(300);
    // With no usable signature left, the third step's button changes its caption to creating ZIP
    // files, which shows that the steps window has noticed the empty folder.
    checkEqual(itemText(steps, IDC_STEP3), "Create\n  ZIP\n Files", "no signature left");

    // A damaged key file: the form offers to remove it when it opens (No keeps it and shows the
    // form's own words), Yes removes it, and an empty folder has the form's own message.
    writeFileText(sig + "ZZshort.key", "0123456789");
    press(steps, IDC_SUBMIT);
    answerBox("Signature Data Corrupted",
              "Signature data is corrupted for:\nZZshort\nDo you want to remove this signature?",
              IDNO, "id-entry-corrupted-question", IDNO);
    if (!(entry = waitDialog(kEntryTitle))) return;
    checkEqual(itemText(entry, IDC_ENTRY_SELECTION),
               "ID=ZZshort\r\nThe signature file is corrupted.\r\nDo not use this signature.\r\n",
               "the form's text for a corrupted signature");
    screenshot(entry, "id-entry-corrupted");
    press(entry, IDCANCEL);
    waitGone(entry);
    // The file is still there after No, so the same question comes again; this time Yes leaves the
    // folder empty and leads to the message below instead of the form.
    press(steps, IDC_SUBMIT);
    answerBox("Signature Data Corrupted",
              "Signature data is corrupted for:\nZZshort\nDo you want to remove this signature?",
              IDYES, "id-entry-corrupted-remove");
    HWND none = waitDialog("Signature Not Found");
    if (none) {
        checkEqual(itemText(none, kMessageText),
                   "No signature found in the signature folder:\n" + sig +
                       "\n\nIf the folder is on a floppy disk or other removable medium and it is "
                       "not properly inserted into the correct drive, please correct the problem "
                       "and try again.\n\nIf your signature files are in a different folder, "
                       "please change the signature folder by clicking the \"Signature Folder\" "
                       "button.\n\nIf you have not generated a signature, you should generate one "
                       "(click the \"Generate a New Signature\" button) before you submit it for "
                       "notarization.",
                   "the form's message for an empty folder");
        screenshot(none, "id-entry-no-signature");
        press(none, IDOK);
        waitGone(none);
    }
    check(GetFileAttributesA((sig + "ZZshort.key").c_str()) == INVALID_FILE_ATTRIBUTES,
          "Yes removed the damaged key file");
    check(findDialog(kEntryTitle) == nullptr, "no form without a signature");
    press(steps, IDC_STEPS_EXIT);
    waitProgramEnd();
    // Read only after the program has ended, because the address is written to the settings at
    // exit.
    checkEqual(setting("DefCemail"), "ann@example.org", "contact e-mail stored at exit");
    // Comes last because it needs an empty signature folder, no running program and Winsock still
    // started.
    registerWithDirectory(exe, root, sig);
    WSACleanup();
}

}  // namespace gui
