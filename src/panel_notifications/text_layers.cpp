#include "panel_notifications/text_layers.h"

#include "core/text.h"

namespace quillet::panel_notifications {

bool processed_layer_differs(std::string_view base, std::string_view source, std::string_view processed) {
  if (core::is_blank(processed)) return false;
  if (!source.empty()) return processed != source;
  return core::trim(processed) != core::trim(base);
}

std::string source_layer_text(std::string_view content, std::string_view source_text,
                              std::string_view processed_text) {
  std::string_view source = core::trim(source_text);
  if (!source.empty()) return std::string(source);
  std::string_view processed = core::trim(processed_text);
  std::string_view shown = core::trim(content);
  if (!processed.empty() && processed == shown) return {};
  return std::string(shown);
}

std::string content_for_text_layer(bool whole_memo_agent, std::string_view content, std::string_view source_text,
                                   std::string_view processed_text, std::string_view layer) {
  if (whole_memo_agent) return std::string(core::trim(content));
  // A differing processed layer is never blank.
  if (processed_layer_differs(content, source_text, processed_text)) {
    if (layer == "processed") return std::string(core::trim(processed_text));
    return source_layer_text(content, source_text, processed_text);
  }
  std::string source = source_layer_text(content, source_text, processed_text);
  if (source.empty()) return std::string(core::trim(content));
  return source;
}

}  // namespace quillet::panel_notifications
