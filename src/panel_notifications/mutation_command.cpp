#include "panel_notifications/mutation_command.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/log.h"
#include "core/sqlite.h"
#include "db/db.h"
#include "panel_notifications/command_support.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/mutations.h"
#include "panel_notifications/services.h"

namespace quillet::panel_notifications {

namespace {

constexpr const char* kWriteStoreNotReady = "Document storage is not initialized";

using Checksums = std::map<std::string, std::string>;

core::Result<std::string> memo_checksum(core::Connection& c, const std::string& memo_id) {
  std::optional<std::string> checksum = QUILLET_TRY(note_document_checksum(c, memo_id));
  if (!checksum) return core::fail("Affected memo disappeared");
  return std::move(*checksum);
}

core::Result<Checksums> capture_checksums(core::Connection& c, const NotificationMutationRequest& request,
                                          std::int64_t now_ms) {
  Checksums snapshot;
  for (const std::string& memo : QUILLET_TRY(affected_memos_for_dismissal(c, request.items, now_ms))) {
    snapshot.emplace(memo, QUILLET_TRY(memo_checksum(c, memo)));
  }
  return snapshot;
}

core::Result<void> check_admission(core::Connection& c, const NotificationMutationRequest& request,
                                   const Checksums& snapshot, std::int64_t now_ms) {
  for (const std::string& memo : QUILLET_TRY(affected_memos_for_dismissal(c, request.items, now_ms))) {
    std::string checksum = QUILLET_TRY(memo_checksum(c, memo));
    auto it = snapshot.find(memo);
    if (it == snapshot.end() || it->second != checksum) {
      return core::api_failure(core::ErrorCode::RevisionConflict,
                               "Affected memo changed during editor admission; reread the notifications");
    }
  }
  return {};
}

core::Result<NotificationMutationResult> decode_stored(const nlohmann::json& stored) {
  return decode_notification_mutation_result(stored);
}

// Removes a receipt file this write pass published before its transaction failed; a failure is logged.
void withdraw_receipt(const std::string& path) {
  std::optional<std::filesystem::path> root = document_store_root();
  if (!root) return;
  std::error_code error;
  std::filesystem::remove(*root / path, error);
  if (error) {
    QUILLET_LOG_WARN("quillet::panel_notifications", "Removing an uncommitted receipt failed: {}", error.message())
        .field("path", path);
  }
}

// After a failed publication or COMMIT: the transaction is rolled back (by dropping it), the receipt this pass
// wrote (if any) is withdrawn, the document commit is marked pending and replayed at once (its outcome ignored).
void recover_failed_write(db::AppDatabase& database, core::Connection& c, std::optional<core::Transaction>& tx,
                          const std::optional<std::string>& written_receipt) {
  tx.reset();
  if (written_receipt) withdraw_receipt(*written_receipt);
  mark_document_commit_pending();
  (void)database.replay_pending_document_commit(c);
}

core::Result<NotificationMutationResult> write_pass(db::AppDatabase& database,
                                                    const NotificationMutationRequest& request, bool dismiss,
                                                    const std::string& operation_id, const std::string& receipt_path,
                                                    const std::string& input_digest, const Checksums& snapshot,
                                                    std::int64_t now_ms) {
  return database.with_connection([&](core::Connection& c) -> core::Result<NotificationMutationResult> {
    if (!database.document_store_ready()) return core::fail(kWriteStoreNotReady);
    QUILLET_TRY(database.replay_pending_document_commit(c));
    std::optional<core::Transaction> tx(QUILLET_TRY(core::Transaction::begin(c, core::BeginMode::deferred)));
    std::optional<nlohmann::json> stored = QUILLET_TRY(read_operation_receipt(receipt_path, input_digest));
    bool fresh = !stored;
    std::vector<DocumentFile> files;
    if (fresh) {
      if (dismiss) QUILLET_TRY(check_admission(c, request, snapshot, now_ms));
      NotificationMutationResult result = QUILLET_TRY(apply_inbox_mutation(
          c, dismiss ? InboxAction::dismiss : InboxAction::mark_viewed, request.items, operation_id, now_ms));
      stored = write_notification_mutation_result(result);
      nlohmann::json receipt = {{"input_digest", input_digest}, {"result", *stored}};
      files.push_back(DocumentFile{receipt_path, core::json::write_compact(receipt)});
    }
    if (auto published = publish_documents(c, files); !published) {
      recover_failed_write(database, c, tx, fresh ? std::optional<std::string>(receipt_path) : std::nullopt);
      return core::fail(std::move(published).error());
    }
    if (auto committed = tx->commit(); !committed) {
      recover_failed_write(database, c, tx, fresh ? std::optional<std::string>(receipt_path) : std::nullopt);
      return core::fail(std::move(committed).error());
    }
    cleanup_device_commits(c);
    return decode_stored(*stored);
  });
}

}  // namespace

std::string notification_operation_digest(std::string_view action, std::string_view key) {
  std::string text = "[\"native-notifications\",";
  core::json::append_escaped(text, action);
  text += ',';
  core::json::append_escaped(text, key);
  text += ']';
  return core::sha256_hex(text);
}

std::string notification_receipt_path(std::string_view operation_digest) {
  return core::concat({"operations/native-notifications-", operation_digest, ".json"});
}

std::string notification_input_digest(const NotificationMutationRequest& request) {
  return core::sha256_hex(core::json::to_text(request));
}

core::Result<std::optional<nlohmann::json>> read_operation_receipt(std::string_view path,
                                                                   std::string_view input_digest) {
  std::optional<std::filesystem::path> root = document_store_root();
  if (!root) return core::fail(kWriteStoreNotReady);
  std::filesystem::path file = *root / std::string(path);
  auto text = core::read_regular_file(file);
  if (!text) {
    if (text.error().is_os_error(ENOENT)) return std::optional<nlohmann::json>();
    return core::fail(std::move(text).error());
  }
  auto value = core::json::parse(*text);
  if (!value) return core::fail(value.error().text());
  auto digest = value->is_object() ? value->find("input_digest") : value->end();
  if (!value->is_object() || digest == value->end() || !digest->is_string() ||
      digest->get_ref<const std::string&>() != input_digest) {
    return core::api_failure(core::ErrorCode::IdempotencyConflict, "Key was used with different arguments");
  }
  auto result = value->find("result");
  return std::optional<nlohmann::json>(result == value->end() ? nlohmann::json(nullptr) : *result);
}

core::Result<NotificationMutationResult> mutate_panel_notifications(db::AppDatabase& database,
                                                                    const NotificationMutationRequest& request,
                                                                    bool dismiss, std::int64_t now_ms) {
  if (request.idempotency_key.empty()) {
    return core::api_failure(core::ErrorCode::InvalidArgument, "A nonempty idempotency key is required");
  }
  const std::string operation_id = notification_operation_digest(dismiss ? "dismiss" : "mark_read",
                                                                 request.idempotency_key);
  const std::string receipt_path = notification_receipt_path(operation_id);
  const std::string input_digest = notification_input_digest(request);

  std::optional<nlohmann::json> stored = QUILLET_TRY(
      database.with_storage([&](core::Connection&) { return read_operation_receipt(receipt_path, input_digest); }));
  if (stored) return decode_stored(*stored);

  Checksums snapshot;
  if (dismiss) {
    snapshot = QUILLET_TRY(
        database.with_storage([&](core::Connection& c) { return capture_checksums(c, request, now_ms); }));
    for (const auto& [memo, checksum] : snapshot) QUILLET_TRY(check_editor_state(memo));
  }
  return write_pass(database, request, dismiss, operation_id, receipt_path, input_digest, snapshot, now_ms);
}

namespace {

CommandAnswer answer_mutation(db::AppDatabase& database, const nlohmann::json& args, bool open_database) {
  constexpr std::string_view kCommand = "mutate_panel_notifications_cmd";
  auto action = read_command_arg<std::string>(args, kCommand, "action");
  if (!action) return std::unexpected(action.error());
  auto request = read_command_arg<NotificationMutationRequest>(args, kCommand, "request");
  if (!request) return std::unexpected(request.error());
  if (*action != "mark_read" && *action != "dismiss") return std::unexpected(std::string("Unknown notification action"));
  const bool dismiss = *action == "dismiss";
  CommandAnswer answer = answer_blocking(
      [&]() -> core::Result<std::string> {
        return core::json::to_text(QUILLET_TRY(mutate_panel_notifications(database, *request, dismiss, inbox_now_ms())));
      },
      open_database);
  if (!answer) return answer;
  emit_event("panel-notifications-changed");
  emit_agent_reports_changed(database);
  return answer;
}

}  // namespace

CommandAnswer mutate_panel_notifications_cmd(db::AppDatabase& database, const nlohmann::json& args) {
  return answer_mutation(database, args, false);
}

CommandAnswer mutate_panel_notifications_cmd(const nlohmann::json& args) {
  return answer_mutation(db::app_database(), args, true);
}

}  // namespace quillet::panel_notifications
