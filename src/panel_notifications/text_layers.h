// Which text a memo shows for its active text layer.
//
// A memo keeps a source layer (as transcribed or supplied), a processed layer (after editing or model
// processing) and the content it shows, plus the name of the layer it shows ("source" or "processed").
// Trimming removes Unicode white space at both ends.
#pragma once

#include <string>
#include <string_view>

namespace quillet::panel_notifications {

// Whether the processed layer holds a text of its own. A blank processed text never does. Beside a non-empty
// source text it does when it differs from it byte for byte; without a source text, when it differs from the
// base text once both are trimmed.
bool processed_layer_differs(std::string_view base, std::string_view source, std::string_view processed);

// The text of the source layer: the trimmed source text when it is not empty; the empty text when the trimmed
// processed text is not empty and equals the trimmed content (the memo shows its processed text and has no
// separate source); otherwise the trimmed content.
std::string source_layer_text(std::string_view content, std::string_view source_text,
                              std::string_view processed_text);

// The content a memo shows for `layer`. A memo run by a whole-memo agent shows its trimmed content. A memo
// with a distinct processed layer shows the trimmed processed text for the layer "processed" (when that text
// is not blank) and its source layer otherwise; any other memo shows its source layer, or its trimmed content
// when that layer is empty.
std::string content_for_text_layer(bool whole_memo_agent, std::string_view content, std::string_view source_text,
                                   std::string_view processed_text, std::string_view layer);

}  // namespace quillet::panel_notifications
