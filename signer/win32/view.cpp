/*
 * Loads the program's icon from the executable's own resources on the first call and hands out
 * that same handle afterwards.
 */
#include "signer/win32/view.h"

#include "signer/win32/vanemark_resource.h"

namespace signer_views {

HICON programIcon() {
    static HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_VANEMARK));
    return icon;
}

}  // namespace signer_views
