#include "documents/codec/verified_loading.h"

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/json/members.h"
#include "documents/codec/checksum_encoding.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

using core::json::find_member;

bool is_text(const json* value, std::string_view text) {
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == text;
}

// An agent plan without a selection owns the memo's text layers.
bool agent_owns_text_layers(const json& metadata) {
  const json* plans = find_member(metadata, "plans");
  if (plans == nullptr || !plans->is_array()) return false;
  for (const json& plan : *plans) {
    if (!plan.is_object() || !is_text(find_member(plan, "kind"), "agent")) continue;
    const json* selection = find_member(plan, "selection_id");
    if (selection == nullptr || selection->is_null()) return true;
  }
  return false;
}

// `document` with a current checksum, a note's outside edit taken into its text layers.
core::Result<Document> adopt_outside_edit(Document document) {
  std::string checksum = QUILLET_TRY(compute_document_checksum(document));
  if (checksum == document.checksum) return document;
  if (document.kind != "note") {
    document.checksum = std::move(checksum);
    return document;
  }
  const json* memo = find_member(document.metadata, "memo");
  const json* layer = memo == nullptr ? nullptr : find_member(*memo, "last_text_layer");
  if (layer != nullptr && layer->is_string() && !is_text(layer, "source") && !is_text(layer, "processed")) {
    return core::fail("Invalid text layer");
  }
  if (memo != nullptr && (is_text(find_member(*memo, "source_text"), document.body) ||
                          is_text(find_member(*memo, "processed_text"), document.body))) {
    document.checksum = std::move(checksum);
    return document;
  }

  // Taking over an outside edit is no edit time of its own: "last_edited_at" stays as it was.
  std::optional<json> last_edited_at;
  if (memo != nullptr) {
    if (const json* edited = find_member(*memo, "last_edited_at")) last_edited_at = *edited;
  }
  Document result = QUILLET_TRY(replace_note_text(document, document.body));
  json& result_memo = result.metadata["memo"];
  if (last_edited_at) {
    result_memo["last_edited_at"] = std::move(*last_edited_at);
  } else {
    result_memo.erase("last_edited_at");
  }
  result.checksum = QUILLET_TRY(compute_document_checksum(result));
  return result;
}

}  // namespace

core::Result<Document> load_document_file(const std::filesystem::path& path) {
  const std::string bytes = QUILLET_TRY(read_document_file(path));
  return decode_verified_document(bytes);
}

core::Result<Document> decode_verified_document(std::string_view text) {
  Document document = QUILLET_TRY(decode_document(text));
  if (document.checksum.empty()) return adopt_outside_edit(std::move(document));
  QUILLET_TRY(verify_document_checksum(document));
  return document;
}

core::Result<void> verify_document_checksum(const Document& document) {
  QUILLET_TRY(validate_document(document));
  if (QUILLET_TRY(compute_document_checksum(document)) != document.checksum) {
    return core::fail("Document is incomplete or modified outside the app; import it explicitly");
  }
  return {};
}

bool marks_fast_record(const Document& document) {
  const json* memo = find_member(document.metadata, "memo");
  const json* value = memo == nullptr ? nullptr : find_member(*memo, "is_fast_record");
  if (value == nullptr) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    return n != 0 && n <= static_cast<std::uint64_t>(INT64_MAX);
  }
  return value->is_number_integer() && value->get<std::int64_t>() != 0;
}

core::Result<Document> decode_external_document(std::string_view text) {
  return adopt_outside_edit(QUILLET_TRY(decode_document(text)));
}

core::Result<Document> replace_note_text(const Document& document, std::string body, core::UtcInstant now) {
  json metadata = document.metadata;
  if (!metadata.is_object()) return core::fail("Note metadata cannot take new text");
  json& memo = metadata["memo"];
  if (memo.is_null() && !document.metadata.contains("memo")) memo = json::object();
  if (!memo.is_object()) return core::fail("Note metadata cannot take new text");

  if (!agent_owns_text_layers(metadata)) {
    const bool processed_last = is_text(find_member(memo, "last_text_layer"), "processed");
    if (marks_fast_record(document) && processed_last) {
      memo["processed_text"] = body;
      memo["last_text_layer"] = "processed";
    } else {
      const json* source = find_member(memo, "source_text");
      const json* processed = find_member(memo, "processed_text");
      if (processed != nullptr && processed->is_string() && !processed->get_ref<const std::string&>().empty() &&
          source != nullptr && *source == *processed) {
        memo["processed_text"] = body;
      }
      memo["source_text"] = body;
      memo["last_text_layer"] = "source";
    }
  }
  memo["last_edited_at"] = core::format_rfc3339(now);
  return make_checksummed_document(document.kind, document.id, std::move(metadata), std::move(body));
}

core::Result<Document> replace_note_text(const Document& document, std::string body) {
  return replace_note_text(document, std::move(body), core::utc_now());
}

}  // namespace quillet::documents
