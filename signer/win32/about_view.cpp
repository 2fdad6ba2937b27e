/*
 * Ties the About box model to its dialog template and help topic, and registers the pair with the
 * Win32 user interface.
 */
#include "signer/win32/about_view.h"

#include "signer/help_topics.h"
#include "signer/viewers.h"
#include "signer/win32/about_resource.h"
#include "signer/win32/view.h"

namespace {

class AboutView : public signer_views::View<AboutBox> {
  public:
    AboutView(AboutBox& m, ui::win32::Win32Ui& ui) : View(IDD_ABOUT, m, ui) {
        helpTopic_ = kHelpAbout;
    }
};

}  // namespace

void addAboutView(ui::win32::Win32Ui& ui) { signer_views::addView<AboutBox, AboutView>(ui); }
