// Installs the handlers of app.context and screen.read_document (screen_reads.h) in the dispatcher's slots. Kept
// apart so that the application's setup does not compile the handlers' record headers.
#pragma once

namespace quillet::application_api::screen {

void register_screen_handlers();

}  // namespace quillet::application_api::screen
