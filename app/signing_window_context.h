// The packaging operations' view of a signing window: its fields and settings, by reference.
#pragma once

#include "packaging/packaging_context.h"
#include "signer/signing_window.h"

// Valid while the window lives; what the operations write lands in the window and its settings.
PackagingContext packagingContextOf(SigningWindow& window);
