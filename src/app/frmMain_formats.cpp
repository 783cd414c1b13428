#include "app/frmMain.h"

#include "formats/FormatRegistry.h"

void frmMain::LoadFormats() { Formats_ = std::make_unique<FormatRegistry>(); }
