#include "documents/memo_store.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/json/members.h"
#include "core/json/write.h"
#include "core/sqlite.h"
#include "documents/assets/assets.h"
#include "documents/store/database_operations.h"
#include "documents/store/document_rows.h"
#include "documents/store/files.h"

namespace quillet::documents {

namespace {

using nlohmann::json;

// The memo fields every memo document carries (null allowed), in the order they are checked.
constexpr std::string_view kMemoFields[] = {
    "id",           "title",           "created_at",         "is_fast_record",          "source_text",
    "processed_text", "last_text_layer", "source_type",      "is_pinned",               "custom_action_text",
    "config_json",  "memo_completed_at", "audio_duration_seconds", "transcription_duration_ms", "llm_duration_ms",
    "last_edited_at", "external_memo",  "voice_source_memo_id"};

constexpr std::string_view kMemoColumns =
    "id,title,created_at,is_fast_record,source_text,processed_text,last_text_layer,source_type,is_pinned,"
    "custom_action_text,config_json,memo_completed_at,audio_duration_seconds,transcription_duration_ms,"
    "llm_duration_ms,last_edited_at,external_memo,voice_source_memo_id,content";
constexpr std::string_view kSelectionColumns = "id,memo_id,selected_text,created_at,updated_at";
constexpr std::string_view kPlanColumns =
    "id,owner_memo_id,selection_id,kind,due_date,custom_action_text,created_at,updated_at";
constexpr std::string_view kRecurrenceColumns =
    "plan_id,recurrence_type,interval_value,custom_unit,end_date,max_occurrences";
constexpr std::string_view kCompletionColumns = "plan_id,instance_date,completed_at";
constexpr std::string_view kFileColumns = "id,memo_id,filename,original_name,mime_type,created_at";

// The string value of member `key`, or null when `value` is not an object or the member is not a string.
using core::json::find_string_member;

bool is_string_equal(const json& value, std::string_view key, std::string_view expected) {
  const std::string* text = find_string_member(value, key);
  return text != nullptr && *text == expected;
}

// Runs one statement that binds a single text parameter.
core::Result<void> run(core::Connection& db, const std::string& sql, std::string_view parameter) {
  core::Statement st = QUILLET_TRY(db.prepare(sql));
  QUILLET_TRY(st.bind_all(parameter));
  QUILLET_TRY(st.step());
  return {};
}

// The owner of the row `id` of `table` ("SELECT <owner> FROM <table> WHERE id=?1") must be `memo_id` when there is
// such a row. `table` and `owner_column` are fixed names.
core::Result<void> check_identity_owner(core::Connection& db, std::string_view table, std::string_view owner_column,
                                        std::string_view id, std::string_view memo_id) {
  core::Statement st = QUILLET_TRY(db.prepare(fmt::format("SELECT {} FROM {} WHERE id=?1", owner_column, table)));
  QUILLET_TRY(st.bind_all(id));
  if (QUILLET_TRY(st.step()) == core::Step::done) return {};
  if (QUILLET_TRY(st.read<std::string>(0)) != memo_id)
    return core::fail("Document contains an identity owned by another memo");
  return {};
}

core::Result<bool> filename_used_by_other_memo(core::Connection& db, std::string_view filename,
                                               std::string_view memo_id) {
  core::Statement st =
      QUILLET_TRY(db.prepare("SELECT EXISTS(SELECT 1 FROM memo_files WHERE filename=?1 AND memo_id<>?2)"));
  QUILLET_TRY(st.bind_all(filename, memo_id));
  QUILLET_TRY(st.step());
  return st.column_int64(0) != 0;
}

core::Result<std::optional<std::string>> memo_file_owner(core::Connection& db, std::string_view attachment_id) {
  core::Statement st = QUILLET_TRY(db.prepare("SELECT memo_id FROM memo_files WHERE id=?1"));
  QUILLET_TRY(st.bind_all(attachment_id));
  return st.query_one([](const core::Statement& row) { return row.column_text(0); });
}

bool find_object_by_id(const json& list, std::string_view id) {
  for (const json& element : list) {
    if (is_string_equal(element, "id", id)) return true;
  }
  return false;
}

// Deletes the memo's stored rows of `table` whose id no object of `listed` carries (ids compared as JSON values).
core::Result<void> delete_unlisted(core::Connection& db, std::string_view table, std::string_view owner_column,
                                   std::string_view memo_id, const json& listed, const char* invalid_message) {
  std::vector<json> stored;
  {
    core::Statement st = QUILLET_TRY(db.prepare(fmt::format("SELECT id FROM {} WHERE {}=?1", table, owner_column)));
    QUILLET_TRY(st.bind_all(memo_id));
    QUILLET_TRY(st.for_each_row([&](const core::Statement& row) {
      switch (row.column_type(0)) {
        case core::ColumnType::text:
          stored.emplace_back(row.column_text(0));
          break;
        case core::ColumnType::integer:
          stored.emplace_back(row.column_int64(0));
          break;
        default:
          stored.emplace_back(nullptr);
      }
    }));
  }
  for (const json& id : stored) {
    bool kept = false;
    for (const json& element : listed) {
      if (!element.is_object()) continue;
      const auto found = element.find("id");
      if (found != element.end() && core::json::json_equal(*found, id)) {
        kept = true;
        break;
      }
    }
    if (kept) continue;
    if (!id.is_string()) return core::fail(invalid_message);
    QUILLET_TRY(run(db, fmt::format("DELETE FROM {} WHERE id=?1", table), id.get<std::string>()));
  }
  return {};
}

// A stored title or text that differs from the document's makes the memo's embeddings stale.
core::Result<void> drop_stale_embeddings(core::Connection& db, std::string_view memo_id, const json& memo,
                                         std::string_view body) {
  core::Statement st = QUILLET_TRY(db.prepare("SELECT title,content FROM memos WHERE id=?1"));
  QUILLET_TRY(st.bind_all(memo_id));
  if (QUILLET_TRY(st.step()) == core::Step::done) return {};
  const std::string* title = find_string_member(memo, "title");
  if (st.column_text(0) == (title != nullptr ? *title : std::string()) && st.column_text(1) == body) return {};
  // The chunks go with the meta row below in any case; a failure to remove them leaves only unused vectors.
  (void)delete_memo_vector_chunks(db, memo_id);
  return run(db, "DELETE FROM memo_embedding_meta WHERE memo_id = ?1", memo_id);
}

core::Result<void> store_plan(core::Connection& db, std::string_view memo_id, const json& plan,
                              const json& selections) {
  if (!is_string_equal(plan, "owner_memo_id", memo_id)) return core::fail("Plan has another owner");
  const std::string* id = find_string_member(plan, "id");
  if (id == nullptr) return core::fail("Invalid plan ID");
  QUILLET_TRY(check_identity_owner(db, "memo_plans", "owner_memo_id", *id, memo_id));
  if (const std::string* selection = find_string_member(plan, "selection_id")) {
    if (!find_object_by_id(selections, *selection)) return core::fail("Plan refers to a selection outside its memo");
  }
  QUILLET_TRY(upsert_document_row(db, "memo_plans", kPlanColumns, plan, "id"));
  for (const char* table : {"memo_plan_alerts", "memo_plan_recurrence", "memo_plan_completions"}) {
    QUILLET_TRY(run(db, fmt::format("DELETE FROM {} WHERE plan_id=?1", table), *id));
  }

  for (const json& alert : *QUILLET_TRY(json_array_field(plan, "alerts"))) {
    const json* minutes = nullptr;
    if (alert.is_object()) {
      const auto found = alert.find("minutes_before");
      if (found != alert.end()) minutes = &*found;
    }
    const bool fits = minutes != nullptr &&
                      (minutes->is_number_integer() &&
                       (!minutes->is_number_unsigned() || minutes->get<std::uint64_t>() <= INT64_MAX));
    if (!fits) return core::fail("Invalid alert");
    core::Statement st = QUILLET_TRY(db.prepare("INSERT INTO memo_plan_alerts(plan_id,minutes_before) VALUES(?1,?2)"));
    QUILLET_TRY(st.bind_all(*id, minutes->get<std::int64_t>()));
    QUILLET_TRY(st.step());
  }

  if (const auto recurrence = plan.find("recurrence"); recurrence != plan.end() && !recurrence->is_null()) {
    if (!recurrence->is_object()) return core::fail("Expected document object");
    json row = *recurrence;
    row["plan_id"] = *id;
    QUILLET_TRY(upsert_document_row(db, "memo_plan_recurrence", kRecurrenceColumns, row, "plan_id"));
  }

  for (const json& completion : *QUILLET_TRY(json_array_field(plan, "completions"))) {
    if (!completion.is_object() && !completion.is_null()) return core::fail("Expected document object");
    json row = completion.is_null() ? json::object() : completion;
    row["plan_id"] = *id;
    QUILLET_TRY(upsert_document_row(db, "memo_plan_completions", kCompletionColumns, row, "plan_id,instance_date"));
  }
  return {};
}

struct LabelKind {
  std::string_view member;
  std::string_view link_table;
  std::string_view link_column;
  std::string_view kind;
  std::string_view label_table;
};

core::Result<void> store_label_links(core::Connection& db, std::string_view memo_id, const json& metadata,
                                     const LabelKind& label) {
  QUILLET_TRY(run(db, fmt::format("DELETE FROM {} WHERE memo_id=?1", label.link_table), memo_id));
  for (const json& element : *QUILLET_TRY(json_array_field(metadata, label.member))) {
    if (!element.is_string()) return core::fail("Invalid label");
    core::Statement select = QUILLET_TRY(db.prepare(fmt::format(
        "SELECT m.local_id FROM document_label_ids m JOIN {} l ON l.id=m.local_id WHERE m.portable_id=?1 AND m.kind=?2",
        label.label_table)));
    QUILLET_TRY(select.bind_all(element.get_ref<const std::string&>(), label.kind));
    const std::optional<std::int64_t> local_id =
        QUILLET_TRY(select.query_one([](const core::Statement& row) { return row.column_int64(0); }));
    if (!local_id) continue;
    core::Statement insert = QUILLET_TRY(
        db.prepare(fmt::format("INSERT INTO {}(memo_id,{}) VALUES(?1,?2)", label.link_table, label.link_column)));
    QUILLET_TRY(insert.bind_all(memo_id, *local_id));
    QUILLET_TRY(insert.step());
  }
  return {};
}

core::Result<void> store_attachment(core::Connection& db, std::string_view memo_id, const json& entry,
                                    bool verify_attachments) {
  if (!is_string_equal(entry, "memo_id", memo_id)) return core::fail("Attachment has another owner");
  const std::string* filename = find_string_member(entry, "filename");
  if (filename == nullptr) return core::fail("Invalid attachment");
  if (imported_file_name(*filename) != *filename) return core::fail("Invalid attachment name");
  const std::filesystem::path path = memo_files_root() / *filename;
  json row = entry;

  if (QUILLET_TRY(filename_used_by_other_memo(db, *filename, memo_id))) {
    // The file is shared with another memo: it must already hold this entry's content, as it is not this memo's to
    // replace.
    struct stat st{};
    if (verify_attachments || ::lstat(path.c_str(), &st) == 0) {
      const std::string asset = QUILLET_TRY(capture_attachment(db, path, true));
      if (!is_string_equal(entry, "asset", asset)) {
        return core::fail("Shared attachment changed; restore its other version separately");
      }
    }
    const std::string* id = find_string_member(entry, "id");
    if (id == nullptr) return core::fail("Invalid attachment ID");
    const std::optional<std::string> owner = QUILLET_TRY(memo_file_owner(db, *id));
    if (owner && *owner != memo_id) row["id"] = core::sha256_hex(std::string(memo_id) + ":" + *filename);
  }

  const std::string* id = find_string_member(row, "id");
  if (id == nullptr) return core::fail("Invalid attachment ID");
  QUILLET_TRY(check_identity_owner(db, "memo_files", "memo_id", *id, memo_id));

  const auto asset = entry.find("asset");
  if (asset == entry.end() || asset->is_null()) {
    const auto missing = entry.find("missing");
    if (missing == entry.end() || !missing->is_boolean() || !missing->get<bool>()) {
      return core::fail("Missing attachment reference");
    }
  } else if (verify_attachments) {
    if (!asset->is_string()) return core::fail("Missing asset");
    QUILLET_TRY(restore_asset(db, asset->get_ref<const std::string&>(), path));
  }
  return upsert_document_row(db, "memo_files", kFileColumns, row, "id");
}

}  // namespace

core::Result<void> store_memo_document(core::Connection& db, const Document& document, bool verify_attachments) {
  const std::string& memo_id = document.id;
  const json& metadata = document.metadata;
  const auto memo_member = metadata.is_object() ? metadata.find("memo") : metadata.end();
  if (memo_member == metadata.end() || !is_string_equal(*memo_member, "id", memo_id)) {
    return core::fail("Mismatched memo ID");
  }
  const json& memo = *memo_member;
  for (std::string_view field : kMemoFields) {
    if (!memo.contains(field)) return core::fail("Missing memo field: " + std::string(field));
  }
  json row = memo;
  row["content"] = document.body;
  if (!row["config_json"].is_string()) return core::fail("Invalid processing configuration");

  QUILLET_TRY(drop_stale_embeddings(db, memo_id, memo, document.body));
  QUILLET_TRY(upsert_document_row(db, "memos", kMemoColumns, row, "id"));

  const json& selections = *QUILLET_TRY(json_array_field(metadata, "selections"));
  const json& plans = *QUILLET_TRY(json_array_field(metadata, "plans"));
  QUILLET_TRY(delete_unlisted(db, "memo_plans", "owner_memo_id", memo_id, plans, "Invalid plan"));
  QUILLET_TRY(delete_unlisted(db, "memo_selections", "memo_id", memo_id, selections, "Invalid selection"));

  for (const json& selection : selections) {
    if (!is_string_equal(selection, "memo_id", memo_id)) return core::fail("Selection has another owner");
    const std::string* id = find_string_member(selection, "id");
    if (id == nullptr) return core::fail("Invalid selection");
    QUILLET_TRY(check_identity_owner(db, "memo_selections", "memo_id", *id, memo_id));
    QUILLET_TRY(upsert_document_row(db, "memo_selections", kSelectionColumns, selection, "id"));
  }
  for (const json& plan : plans) QUILLET_TRY(store_plan(db, memo_id, plan, selections));

  static constexpr LabelKind kLabels[] = {{"tags", "memo_tags", "tag_id", "tag", "tags"},
                                          {"categories", "memo_categories", "category_id", "category", "categories"}};
  for (const LabelKind& label : kLabels) QUILLET_TRY(store_label_links(db, memo_id, metadata, label));

  QUILLET_TRY(run(db, "DELETE FROM memo_files WHERE memo_id=?1", memo_id));
  for (const json& entry : *QUILLET_TRY(json_array_field(metadata, "files"))) {
    QUILLET_TRY(store_attachment(db, memo_id, entry, verify_attachments));
  }
  return {};
}

}  // namespace quillet::documents
