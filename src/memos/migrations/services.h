// What the schema migrations need from modules above the memo database, handed in at start-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::memos {

// The text a memo shows for its active text layer: (run by a whole-memo agent, content, source_text,
// processed_text, last_text_layer) -> text. Used by the step that syncs memos.content to the active layer.
using ContentForTextLayer = std::function<std::string(bool whole_memo_agent, std::string_view content,
                                                      std::string_view source_text, std::string_view processed_text,
                                                      std::string_view layer)>;

// The agent task context's own reader and writer, as the step that slims stored contexts uses them: none when
// the text is not a context of the current format; otherwise the context read and written back by the current
// writer, or the writer's error.
using RewriteAgentTaskContext = std::function<std::optional<core::Result<std::string>>(std::string_view text)>;

struct MigrationServices {
  ContentForTextLayer content_for_text_layer;
  RewriteAgentTaskContext rewrite_agent_task_context;
};

}  // namespace quillet::memos
