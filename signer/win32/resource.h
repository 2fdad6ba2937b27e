// Every resource number of the windowed signer, for code that drives all of its windows (the GUI
// tests). A view includes only its own header.
#pragma once

#include "signer/win32/about_resource.h"
#include "signer/win32/certificate_viewer_resource.h"
#include "signer/win32/entropy_resource.h"
#include "signer/win32/generation_status_resource.h"
#include "signer/win32/generation_summary_resource.h"
#include "signer/win32/help_window_resource.h"
#include "signer/win32/id_entry_resource.h"
#include "signer/win32/notarization_preview_resource.h"
#include "signer/win32/pass_phrase_resource.h"
#include "signer/win32/selection_resource.h"
#include "signer/win32/self_extractor_options_resource.h"
#include "signer/win32/self_installer_options_resource.h"
#include "signer/win32/serial_number_resource.h"
#include "signer/win32/signature_folder_resource.h"
#include "signer/win32/signing_resource.h"
#include "signer/win32/steps_resource.h"
#include "signer/win32/submit_agreement_resource.h"
#include "signer/win32/unnotarized_resource.h"
#include "signer/win32/validity_resource.h"
#include "signer/win32/vanemark_resource.h"
