// The windowed signer put together: the signing window's buttons run the packaging operations,
// and the steps window's Submit opens the ID entry dialog.
#pragma once

#include "idserver/id_entry_dialog.h"
#include "signer/window_commands.h"

class WindowedSignerCommands : public WindowCommands {
  public:
    // post: the ID entry's HTTP client (none: the real one).
    explicit WindowedSignerCommands(IdEntryPoster post = {}) : post_(std::move(post)) {}

    void signOther(SigningWindow& window) override;
    void createOrdinaryZip(SigningWindow& window) override;
    void createSignedZip(SigningWindow& window) override;
    void createSelfExtractor(SigningWindow& window) override;
    void createSelfInstaller(SigningWindow& window) override;
    void submitToIdServer(ui::Ui& ui, AppSettings& settings) override;

  private:
    IdEntryPoster post_;
};
