#include "document_export/pdf_renderer.h"

#include <unistd.h>

namespace quillet::document_export {

core::Result<void> render_pdf_from_html(std::string_view destination, std::string_view html) {
  (void)destination;
  (void)html;
  // The main thread is the one whose thread id is the process id.
  if (::gettid() != ::getpid()) return core::fail("PDF export must run on the main thread");
  return core::fail(kPdfNotAvailable);
}

}  // namespace quillet::document_export
