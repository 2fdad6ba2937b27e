/*
 * Shows the certificate viewer's model in a Win32 dialog and paints a tiled frame around it. A
 * button press goes to the model, which changes its current certificate, and render then copies
 * the model's fields to the controls. The two frame bitmaps are loaded when the dialog starts,
 * used on each paint and deleted with the view.
 */
#include "signer/win32/certificate_viewer_view.h"

#include "signer/help_topics.h"
#include "signer/viewers.h"
#include "signer/win32/certificate_viewer_resource.h"
#include "signer/win32/view.h"

namespace {

using signer_views::View;
using ui::win32::withCarriageReturns;

class CertificateView : public View<CertificateViewer> {
  public:
    CertificateView(CertificateViewer& m, ui::win32::Win32Ui& ui) : View(IDD_CERTVIEW, m, ui) {
        helpTopic_ = kHelpCertificateViewer;
    }
    ~CertificateView() override {
        // LoadImageA was called without LR_SHARED, so the view owns these bitmaps. Either is null
        // if it failed to load or the dialog never started.
        if (edge_) DeleteObject(edge_);
        if (corner_) DeleteObject(corner_);
    }

  private:
    bool onInit() override {
        // Zero width and height without LR_DEFAULTSIZE keep the bitmap's own size; painting copies
        // 16 by 16 pixels from it.
        edge_ = static_cast<HBITMAP>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_FRAME_EDGE), IMAGE_BITMAP, 0, 0, 0));
        corner_ = static_cast<HBITMAP>(LoadImageA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_FRAME_CORNER), IMAGE_BITMAP, 0, 0, 0));
        render();
        // By the WM_INITDIALOG convention, false says the dialog has placed the focus itself, as
        // render just did.
        return false;
    }
    void render() {
        setText(model_.title);
        setItemText(IDC_CERT_HEADING, model_.heading);
        setItemText(IDC_CERT_ISSUER, model_.issuedBy);
        setItemText(IDC_CERT_SERIAL, model_.serialNumber);
        setItemText(IDC_CERT_DATE, model_.onDate);
        setItemText(IDC_CERT_VALIDITY, model_.certificateValidity);
        setItemText(IDC_CERT_STATEMENT, withCarriageReturns(model_.statement));
        setItemText(IDC_CERT_NOTARY, model_.issuerIdAndValidity);
        enableItem(IDC_CERT_PREVIOUS, model_.previousEnabled);
        enableItem(IDC_CERT_NEXT, model_.nextEnabled);
        // On the last certificate Next is disabled, so the focus and the default must move to
        // Exit; a disabled button can't take keys.
        int focus = model_.focusOnNext ? IDC_CERT_NEXT : IDC_CERT_EXIT;
        setDefaultButton(focus);
        focusItem(focus);
    }
    bool onCommand(int id, int code, HWND control) override {
        switch (id) {
            case IDC_CERT_NEXT:
                model_.next();
                render();
                return true;
            case IDC_CERT_PREVIOUS:
                model_.previous();
                render();
                return true;
            case IDC_CERT_HELP: model_.helpPressed(); return true;
            case IDC_CERT_EXIT: end(IDOK); return true;
            // Swallowed, so that IDOK does not reach the base class; the Exit button is what ends
            // the dialog here.
            case IDOK: return true;
            default: return Dialog::onCommand(id, code, control);
        }
    }
    // The decorative frame: the edge tile along all four sides, a rosette in each corner.
    bool onViewMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override {
        (void)w;
        (void)l;
        // Declining before BeginPaint leaves the update region intact for the default painting, so
        // a missing bitmap costs only the frame.
        if (message != WM_PAINT || !edge_ || !corner_) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle(), &ps);
        RECT r;
        GetClientRect(handle(), &r);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, edge_);
        const int t = 16;
        // In a window 100 wide, x takes 16, 32, 48, 64 and 80. The last tile runs into the corner
        // that starts at 84, which is why the corners are drawn after the edges.
        for (int x = t; x < r.right - t; x += t) {
            BitBlt(dc, x, 0, t, t, mem, 0, 0, SRCCOPY);
            BitBlt(dc, x, r.bottom - t, t, t, mem, 0, 0, SRCCOPY);
        }
        for (int y = t; y < r.bottom - t; y += t) {
            // Each pass squeezes row k of the tile, 16 by 1, into column k of the edge, 1 by 16.
            for (int x : {0, static_cast<int>(r.right) - t}) {
                // The tile turned on its side for the vertical edges.
                for (int k = 0; k < t; ++k)
                    StretchBlt(dc, x + k, y, 1, t, mem, 0, k, t, 1, SRCCOPY);
            }
        }
        SelectObject(mem, corner_);
        BitBlt(dc, 0, 0, t, t, mem, 0, 0, SRCCOPY);
        BitBlt(dc, r.right - t, 0, t, t, mem, 0, 0, SRCCOPY);
        BitBlt(dc, 0, r.bottom - t, t, t, mem, 0, 0, SRCCOPY);
        BitBlt(dc, r.right - t, r.bottom - t, t, t, mem, 0, 0, SRCCOPY);
        // The bitmaps must leave the memory context before it is deleted: DeleteObject fails on a
        // bitmap that is still selected into one.
        SelectObject(mem, old);
        DeleteDC(mem);
        EndPaint(handle(), &ps);
        result = 0;
        return true;
    }
    HBITMAP edge_ = nullptr;
    HBITMAP corner_ = nullptr;
};

}  // namespace

void addCertificateViewerView(ui::win32::Win32Ui& ui) {
    signer_views::addView<CertificateViewer, CertificateView>(ui);
}
