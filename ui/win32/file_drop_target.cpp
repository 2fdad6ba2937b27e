/*
 * Takes file names out of an OLE drag and hands them to a handler. After attach has registered the
 * object for a window, DragEnter finds out whether the drag offers file names and DragOver repeats
 * that answer. Drop fetches the names through droppedFiles and calls the handler, and revoke ends
 * the registration.
 */
#include "ui/win32/file_drop_target.h"

namespace ui::win32 {

namespace {

// The index -1 asks for the whole content, delivered as a global memory handle.
FORMATETC fileNamesFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

}  // namespace

std::vector<std::string> droppedFiles(HDROP drop) {
    std::vector<std::string> files;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length leaves out the closing zero, so "a.txt" gives 5, needs a buffer of 6 and has
        // 5 characters converted.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring wide(length + 1, L'\0');
        DragQueryFileW(drop, i, wide.data(), length + 1);
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length),
                                          nullptr, 0, nullptr, nullptr);
        std::string name(static_cast<size_t>(n > 0 ? n : 0), '\0');
        if (n > 0) {
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), name.data(), n,
                                nullptr, nullptr);
        }
        if (!name.empty()) files.push_back(name);
    }
    return files;
}

bool FileDropTarget::attach(HWND window, Handler onDrop) {
    window_ = window;
    onDrop_ = std::move(onDrop);
    return RegisterDragDrop(window, this) == S_OK;
}

void FileDropTarget::revoke() {
    // Clearing window_ afterwards makes a second revoke do nothing.
    if (window_ != nullptr) RevokeDragDrop(window_);
    window_ = nullptr;
}

HRESULT FileDropTarget::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    FORMATETC format = fileNamesFormat();
    // Only asks whether the format is on offer, without fetching data. The answer is kept because
    // DragOver is given no data object.
    acceptable_ = data != nullptr && data->QueryGetData(&format) == S_OK;
    *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    *effect = DROPEFFECT_NONE;
    FORMATETC format = fileNamesFormat();
    STGMEDIUM medium{};
    if (data == nullptr || data->GetData(&format, &medium) != S_OK) return S_OK;
    std::vector<std::string> files;
    if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        files = droppedFiles(drop);
        GlobalUnlock(medium.hGlobal);
    }
    // The names are copies by now, so the medium can be released before the handler runs.
    ReleaseStgMedium(&medium);
    // The effect is still DROPEFFECT_NONE here, which tells the source that nothing was taken.
    if (files.empty()) return S_OK;
    *effect = DROPEFFECT_COPY;
    // The source waits for this call to return: the window takes the files once it has.
    if (onDrop_) onDrop_(files);
    return S_OK;
}

}  // namespace ui::win32
