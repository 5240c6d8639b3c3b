#include "documents/duplicate/memo_copy_commit.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/json/members.h"
#include "core/sqlite.h"
#include "documents/assets/assets.h"
#include "documents/store/files.h"
#include "documents/memo_store.h"
#include "documents/validation/candidate.h"
#include "memo_files/annotation_spans.h"
#include "memo_files/attachment_references.h"
#include "memos/groups/group_rules.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

using core::json::find_member;
using core::json::find_string_member;

bool is_empty_array_member(const json& value, std::string_view key) {
  const json* found = find_member(value, key);
  return found != nullptr && found->is_array() && found->empty();
}

// An integer JSON number equal to 1; a float 1.0, a string or a missing member is not.
bool is_integer_one(const json* value) {
  if (value == nullptr || !value->is_number_integer()) return false;
  return value->is_number_unsigned() ? value->get<std::uint64_t>() == 1 : value->get<std::int64_t>() == 1;
}

core::Error revision_conflict(std::string message) {
  return core::into_error(core::ApiError::make(core::ErrorCode::RevisionConflict, std::move(message), false));
}

core::Result<void> validate_without_allowances(core::Connection& db, std::string_view memo_id, std::string_view current,
                                               std::string_view candidate, const DialectReports& reports) {
  return validate_memo_text_candidate(db, memo_id, current, candidate, reports, CandidateAllowances{}, std::nullopt,
                                      {});
}

// The copy's `key` list with every object element's memo_id set to `memo_id`.
core::Result<json> reowned_list(const json& copy_metadata, std::string_view key, const std::string& memo_id) {
  const json* list = find_member(copy_metadata, key);
  if (list == nullptr || !list->is_array()) return core::fail("Prepared copied content");
  json out = *list;
  for (json& element : out) {
    if (element.is_object()) element["memo_id"] = memo_id;
  }
  return out;
}

}  // namespace

core::Result<bool> retained_attachments_intact(core::Connection& db, const std::vector<json>& retained,
                                               std::string_view content, std::string_view source_text) {
  std::set<std::string> referenced = memo_files::referenced_attachment_names(content);
  referenced.merge(memo_files::referenced_attachment_names(source_text));
  if (referenced.empty()) return true;

  for (const json& entry : retained) {
    const std::string* filename = find_string_member(entry, "filename");
    if (filename == nullptr || !referenced.contains(*filename)) continue;
    const std::string* asset = find_string_member(entry, "asset");
    if (asset == nullptr) continue;
    if (imported_file_name(*filename) != *filename) return core::fail("Invalid retained attachment name");

    const std::filesystem::path path = memo_files_root() / *filename;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return false;
      return core::fail(core::Error::os(errno));
    }
    if (QUILLET_TRY(capture_attachment(db, path, true)) != *asset) return false;
  }
  return true;
}

core::Result<void> validate_output_for_owner(core::Connection& db, std::string_view owner_memo_id,
                                             std::string_view owner_content, const std::optional<json>& baseline,
                                             std::string_view new_content, std::string_view new_source_text,
                                             const DialectReports& reports, const std::optional<Document>& owner) {
  QUILLET_TRY(validate_without_allowances(db, owner_memo_id, owner_content, new_content, reports));
  if (!owner) return {};
  const json* owner_memo = find_member(owner->metadata, "memo");
  if (owner_memo == nullptr || !is_integer_one(find_member(*owner_memo, "is_fast_record"))) return {};

  std::string_view baseline_source = owner_content;
  if (baseline) {
    const json* baseline_memo = find_member(*baseline, "memo");
    if (const std::string* source = baseline_memo != nullptr ? find_string_member(*baseline_memo, "source_text") : nullptr)
      baseline_source = *source;
  }
  return validate_without_allowances(db, owner_memo_id, baseline_source, new_source_text, reports);
}

core::Result<void> validate_plain_candidate(core::Connection& db, std::string_view memo_id, std::string_view current,
                                            std::string_view candidate, const DialectReports& reports) {
  return validate_without_allowances(db, memo_id, current, candidate, reports);
}

core::Result<void> validate_prepared_copy(core::Connection& db, const PreparedMemoCopy& copy,
                                          const DialectReports& reports) {
  for (const TextRewrite& rewrite : copy.text_rewrites) {
    CandidateAllowances allowances;
    for (const memo_files::AnnotationSpan& span : memo_files::parse_annotation_spans(rewrite.old_text)) {
      allowances.removed_selection_ids.emplace(span.id);
    }
    const json* plans = find_member(copy.document.metadata, "plans");
    if (plans == nullptr || !plans->is_array()) return core::fail("Invalid copied plans");
    for (const json& plan : *plans) {
      if (const std::string* selection = find_string_member(plan, "selection_id"))
        allowances.action_selection_ids.insert(*selection);
    }
    for (AnnotationAttributeTriple& triple : collect_annotation_attribute_triples(rewrite.new_text)) {
      allowances.added_link_attributes.insert(std::move(triple));
    }
    allowances.attachment_renames = copy.attachment_renames;
    QUILLET_TRY(validate_memo_text_candidate(db, copy.document.id, rewrite.old_text, rewrite.new_text, reports,
                                             allowances, std::nullopt, {}));
  }
  return {};
}

core::Result<void> commit_memo_copy(core::Connection& db, const PreparedMemoCopy& copy) {
  core::Statement exists = QUILLET_TRY(db.prepare("SELECT EXISTS(SELECT 1 FROM memos WHERE id=?1)"));
  QUILLET_TRY(exists.bind_all(copy.document.id));
  QUILLET_TRY(exists.step());
  if (exists.column_int64(0) != 0) return core::fail(revision_conflict("Copy identity already exists"));

  QUILLET_TRY(store_memo_document(db, copy.document, true));
  if (!copy.destination_folder_id) return {};
  return memos::add_item_to_group(db, *copy.destination_folder_id, "memo_" + copy.document.id, std::nullopt);
}

core::Result<void> fill_empty_owner_from_copy(core::Connection& db, const PreparedMemoCopy& copy, Document owner) {
  json& metadata = owner.metadata;
  if (!owner.body.empty() || !is_empty_array_member(metadata, "selections") ||
      !is_empty_array_member(metadata, "plans")) {
    return core::fail(revision_conflict("The processing owner is no longer empty"));
  }
  const json& copied = copy.document.metadata;
  json selections = QUILLET_TRY(reowned_list(copied, "selections", owner.id));
  json files = QUILLET_TRY(reowned_list(copied, "files", owner.id));

  owner.body = copy.document.body;
  json& memo = metadata["memo"];
  if (memo.is_null()) memo = json::object();
  // A memo member of another kind stays as it is; storing the owner then refuses it.
  if (memo.is_object()) {
    const json* copied_memo = find_member(copied, "memo");
    for (const char* key : {"source_text", "processed_text", "last_text_layer"}) {
      const json* value = copied_memo != nullptr ? find_member(*copied_memo, key) : nullptr;
      memo[key] = value != nullptr ? *value : json(nullptr);
    }
  }
  metadata["selections"] = std::move(selections);
  metadata["files"] = std::move(files);
  return store_memo_document(db, owner, true);
}

}  // namespace quillet::documents
