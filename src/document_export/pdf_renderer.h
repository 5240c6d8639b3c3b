// Rendering an HTML document into a PDF file.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::document_export {

inline constexpr const char* kPdfNotAvailable = "PDF export is not available in this version of Velmora";

// Lays `html` out in pages and writes the PDF file at `destination` (used unchanged). Must run on the process's
// main thread; on any other thread it fails at once with "PDF export must run on the main thread". Failures
// carry a one-line message for the user. The program has no HTML layout engine: on the main thread it fails
// with kPdfNotAvailable and writes nothing.
core::Result<void> render_pdf_from_html(std::string_view destination, std::string_view html);

}  // namespace quillet::document_export
