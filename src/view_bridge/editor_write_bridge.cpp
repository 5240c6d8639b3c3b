#include "view_bridge/editor_write_bridge.h"

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"

namespace quillet::view_bridge {

namespace types = application_api_types;

std::size_t compact_outcome_length(const types::EditorWriteOutcome& outcome) {
  return core::json::to_text(outcome).size();
}

EditorWriteTable& pending_editor_writes() {
  static EditorWriteTable table;
  return table;
}

core::Result<void> automation_editor_write_response(std::string_view calling_label, const nlohmann::json& ack) {
  auto decoded = core::json::decode_value<types::EditorWriteAcknowledgement>(ack);
  if (!decoded) return core::fail(decoded.error().message);
  if (attached_view_id(calling_label) != decoded->view_id) return core::fail("Editor view expired");
  if (compact_outcome_length(decoded->outcome) > kEditorReceiptBudget) {
    return core::fail("Editor receipt exceeds budget");
  }
  auto delivered = pending_editor_writes().deliver(
      decoded->request_id, calling_label, decoded->view_id,
      [&](const EditorWriteTable::Entry& entry) -> core::Result<types::EditorWriteOutcome> {
        const auto* result = std::get_if<std::optional<types::EditorOperationResult>>(&decoded->outcome);
        if (result != nullptr && result->has_value() && (*result)->operation_id == entry.extra.operation_id &&
            entry.extra.bind_view) {
          entry.extra.bind_view(decoded->view_id, (*result)->editor_session_id);
        }
        return decoded->outcome;
      },
      [&](const EditorWriteTable::Entry& entry) { return entry.extra.view_id == decoded->view_id; });
  if (!delivered) return std::unexpected(std::move(delivered).error());
  return {};
}

}  // namespace quillet::view_bridge
