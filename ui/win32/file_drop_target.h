// Files dropped on a window, as the file manager drops them: an OLE drop target that takes the
// file names of the drop. Windows opened with WS_EX_ACCEPTFILES also get WM_DROPFILES from older
// sources; droppedFiles reads those.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

namespace ui::win32 {

// The names held by a drop, in UTF-8 whatever the code page.
std::vector<std::string> droppedFiles(HDROP drop);

// COM objects end through Release, never through a pointer to their interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FileDropTarget : public IDropTarget {
  public:
    using Handler = std::function<void(const std::vector<std::string>& files)>;

    // Registers the target for the window (OLE must be initialised on this thread); false when it
    // cannot be registered. The window keeps a reference until revoke.
    bool attach(HWND window, Handler onDrop);
    void revoke();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override;

  private:
    HWND window_ = nullptr;
    Handler onDrop_;
    bool acceptable_ = false;  // the drag in progress holds file names
    ULONG references_ = 1;     // owned by its view, never freed through Release
};
#pragma GCC diagnostic pop

}  // namespace ui::win32
