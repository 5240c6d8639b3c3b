#include "documents/store/device_commits.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/time.h"
#include "core/uuid.h"
#include "documents/projection/projection.h"
#include "documents/store/file_io.h"
#include "documents/store/paths.h"
#include "documents/store/pending.h"
#include "documents/store/records.h"

namespace quillet::documents {

namespace fs = std::filesystem;

const core::json::RecordSpec& describe(const DeviceChoice*) {
  static const auto spec = core::json::record<DeviceChoice>("DeviceChoice", core::json::closed)
                               .field<&DeviceChoice::plan_id>("plan_id")
                               .field<&DeviceChoice::active>("active")
                               .field<&DeviceChoice::enabled_at>("enabled_at")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const DeviceReportChoice*) {
  static const auto spec = core::json::record<DeviceReportChoice>("DeviceReportChoice", core::json::closed)
                               .field<&DeviceReportChoice::report_id>("report_id")
                               .field<&DeviceReportChoice::session_id>("session_id")
                               .field<&DeviceReportChoice::is_viewed>("is_viewed")
                               .field<&DeviceReportChoice::is_deferred>("is_deferred")
                               .field<&DeviceReportChoice::last_opened_at>("last_opened_at")
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const DeviceReportExecution*) {
  static const auto spec = core::json::record<DeviceReportExecution>("DeviceReportExecution", core::json::closed)
                               .field<&DeviceReportExecution::report_id>("report_id")
                               .field<&DeviceReportExecution::payload>("payload", core::json::defaulted)
                               .build();
  return spec;
}

const core::json::RecordSpec& describe(const DeviceCommit*) {
  static const auto spec = core::json::record<DeviceCommit>("DeviceCommit", core::json::closed)
                               .field<&DeviceCommit::id>("id")
                               .field<&DeviceCommit::choices>("choices")
                               .field<&DeviceCommit::report_choices>("report_choices", core::json::defaulted)
                               .field<&DeviceCommit::report_executions>("report_executions", core::json::defaulted)
                               .field<&DeviceCommit::routing>("routing", core::json::defaulted)
                               .build();
  return spec;
}

namespace {

fs::path device_commit_dir() { return document_store_dir() / "device-commits"; }

struct CommitDirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

core::Result<void> read_choices(core::Connection& c, const std::vector<std::string>& plan_ids, DeviceCommit& commit) {
  if (plan_ids.empty()) return {};
  auto query = QUILLET_TRY(c.prepare("SELECT plan_id,active,enabled_at FROM document_agent_activity WHERE plan_id=?1"));
  for (const std::string& plan : plan_ids) {
    QUILLET_TRY(query.bind_all(plan));
    auto row = QUILLET_TRY(query.query_one([](const core::Statement& r) -> core::Result<DeviceChoice> {
      return DeviceChoice{QUILLET_TRY(r.read<std::string>(0)), QUILLET_TRY(r.read<std::int64_t>(1)) != 0,
                          QUILLET_TRY(r.read<std::string>(2))};
    }));
    query.reset();
    if (row) commit.choices.push_back(QUILLET_TRY(std::move(*row)));
  }
  return {};
}

core::Result<void> read_report_choices(core::Connection& c, const std::vector<std::string>& report_ids,
                                       DeviceCommit& commit) {
  if (report_ids.empty()) return {};
  auto query = QUILLET_TRY(
      c.prepare("SELECT id,session_id,is_viewed,is_deferred,last_opened_at FROM agent_reports WHERE id=?1"));
  for (const std::string& report : report_ids) {
    QUILLET_TRY(query.bind_all(report));
    auto row = QUILLET_TRY(query.query_one([](const core::Statement& r) -> core::Result<DeviceReportChoice> {
      return DeviceReportChoice{QUILLET_TRY(r.read<std::string>(0)), QUILLET_TRY(r.read<std::string>(1)),
                                QUILLET_TRY(r.read<std::int64_t>(2)) != 0, QUILLET_TRY(r.read<std::int64_t>(3)) != 0,
                                QUILLET_TRY(r.read<std::optional<std::string>>(4))};
    }));
    query.reset();
    if (row) commit.report_choices.push_back(QUILLET_TRY(std::move(*row)));
  }
  return {};
}

}  // namespace

core::Result<std::optional<std::string>> stage_device_commit(core::Connection& c,
                                                             const std::vector<std::string>& plan_ids,
                                                             const std::vector<std::string>& report_ids,
                                                             const std::vector<std::string>& run_ids,
                                                             PendingBatch& batch) {
  DeviceCommit commit;
  commit.routing = QUILLET_TRY(collect_routing_delta(c));
  if (plan_ids.empty() && report_ids.empty() && run_ids.empty() && commit.routing.empty()) return std::nullopt;
  QUILLET_TRY(read_choices(c, plan_ids, commit));
  QUILLET_TRY(read_report_choices(c, report_ids, commit));
  for (const std::string& run : run_ids) {
    std::vector<nlohmann::json> rows =
        QUILLET_TRY(sqlite_query_json_rows(c, "SELECT * FROM agent_reports WHERE id=?1", {run}));
    commit.report_executions.push_back({run, rows.empty() ? nlohmann::json(nullptr) : std::move(rows.front())});
  }
  commit.id = QUILLET_TRY(core::Uuid::new_v4()).to_string();
  QUILLET_TRY(stage_file(batch, core::concat({"device-commits/", commit.id, ".json"}), core::json::to_text(commit)));
  return commit.id;
}

core::Result<void> record_device_commit(core::Connection& c, std::string_view id) {
  auto insert = QUILLET_TRY(c.prepare("INSERT INTO document_device_commits(id) VALUES(?1) ON CONFLICT DO NOTHING"));
  QUILLET_TRY(insert.bind_all(id));
  QUILLET_TRY(insert.step());
  return {};
}

core::Result<bool> device_commit_acknowledged(core::Connection& c, std::string_view id) {
  auto query = QUILLET_TRY(c.prepare("SELECT EXISTS(SELECT 1 FROM document_device_commits WHERE id=?1)"));
  QUILLET_TRY(query.bind_all(id));
  const auto found = QUILLET_TRY(query.query_one([](const core::Statement& row) { return row.column_int64(0); }));
  return found.value_or(0) != 0;
}

core::Result<std::vector<std::pair<fs::path, std::string>>> list_device_commit_files() {
  const fs::path dir = device_commit_dir();
  std::vector<std::pair<fs::path, std::string>> files;
  if (!QUILLET_TRY(store_entry_exists(dir))) return files;
  const std::unique_ptr<DIR, CommitDirCloser> listing(::opendir(dir.c_str()));
  if (!listing) return core::fail(core::Error::os(errno));
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      if (errno != 0) return core::fail(core::Error::os(errno));
      return files;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || fs::path(name).extension() != ".json") continue;
    const fs::path path = dir / name;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) return core::fail(core::Error::os(errno));
      regular = S_ISREG(st.st_mode);
    }
    if (!regular) return core::fail("Invalid device commit file");
    if (name.size() <= 5) return core::fail("Invalid device commit identity");
    std::string id = name.substr(0, name.size() - 5);
    QUILLET_TRY(core::Uuid::parse_lenient(id));
    files.emplace_back(path, std::move(id));
  }
}

core::Result<void> remove_device_commit(core::Connection& c, const fs::path& file, std::string_view id) {
  if (::unlink(file.c_str()) != 0) return core::fail(core::Error::os(errno));
  QUILLET_TRY(flush_store_dir(file.parent_path()));
  auto remove = QUILLET_TRY(c.prepare("DELETE FROM document_device_commits WHERE id=?1"));
  QUILLET_TRY(remove.bind_all(id));
  QUILLET_TRY(remove.step());
  return {};
}

void remove_settled_device_commits(core::Connection& c) {
  auto cleaned = [&]() -> core::Result<void> {
    if (!c.is_autocommit()) return core::fail("Device cleanup requires a completed SQL transaction");
    for (const auto& [file, id] : QUILLET_TRY(list_device_commit_files())) {
      if (QUILLET_TRY(device_commit_acknowledged(c, id))) {
        QUILLET_TRY(remove_device_commit(c, file, id));
      }
    }
    return {};
  }();
  if (!cleaned) {
    QUILLET_LOG_WARN("quillet::documents", "Device commit cleanup deferred until recovery");
  }
}

namespace {

// Applies a commit inside the open transaction: routing, agent activity, report viewing state (device-local row
// and index row), run checkpoints, acknowledgement, then the routing marks the replay made, which this commit
// already carries. Timestamps are checked as RFC 3339 and stored as the commit's text.
core::Result<void> replay_device_commit(core::Connection& c, const DeviceCommit& commit) {
  QUILLET_TRY(apply_routing_delta(commit.routing, c));
  auto activity = QUILLET_TRY(
      c.prepare("INSERT INTO document_agent_activity(plan_id,active,enabled_at) VALUES(?1,?2,?3) "
                "ON CONFLICT(plan_id) DO UPDATE SET active=excluded.active,enabled_at=excluded.enabled_at"));
  for (const DeviceChoice& choice : commit.choices) {
    QUILLET_TRY(core::parse_rfc3339(choice.enabled_at));
    QUILLET_TRY(activity.bind_all(choice.plan_id, choice.active, choice.enabled_at));
    QUILLET_TRY(activity.step());
    activity.reset();
  }
  auto local = QUILLET_TRY(
      c.prepare("INSERT INTO main.report_local_state(id,session_id,is_viewed,is_deferred,last_opened_at) "
                "VALUES(?1,?2,?3,?4,?5) ON CONFLICT(id) DO UPDATE SET session_id=excluded.session_id,"
                "is_viewed=excluded.is_viewed,is_deferred=excluded.is_deferred,"
                "last_opened_at=excluded.last_opened_at"));
  auto viewing =
      QUILLET_TRY(c.prepare("UPDATE agent_reports SET is_viewed=?1,is_deferred=?2,last_opened_at=?3 WHERE id=?4"));
  for (const DeviceReportChoice& choice : commit.report_choices) {
    if (choice.last_opened_at) QUILLET_TRY(core::parse_rfc3339(*choice.last_opened_at));
    QUILLET_TRY(local.bind_all(choice.report_id, choice.session_id, choice.is_viewed, choice.is_deferred,
                               choice.last_opened_at));
    QUILLET_TRY(local.step());
    local.reset();
    QUILLET_TRY(viewing.bind_all(choice.is_viewed, choice.is_deferred, choice.last_opened_at, choice.report_id));
    QUILLET_TRY(viewing.step());
    viewing.reset();
  }
  auto dropped = QUILLET_TRY(c.prepare("DELETE FROM main.agent_run_state WHERE id=?1"));
  auto checkpoint = QUILLET_TRY(
      c.prepare("INSERT INTO main.agent_run_state(id,payload) VALUES(?1,?2) "
                "ON CONFLICT(id) DO UPDATE SET payload=excluded.payload"));
  for (const DeviceReportExecution& execution : commit.report_executions) {
    if (execution.payload.is_null()) {
      QUILLET_TRY(dropped.bind_all(execution.report_id));
      QUILLET_TRY(dropped.step());
      dropped.reset();
      continue;
    }
    const auto id = execution.payload.is_object() ? execution.payload.find("id") : execution.payload.end();
    if (id == execution.payload.end() || !id->is_string() || id->get_ref<const std::string&>() != execution.report_id)
      return core::fail("Mismatched execution checkpoint");
    QUILLET_TRY(checkpoint.bind_all(execution.report_id, core::json::write_compact(execution.payload)));
    QUILLET_TRY(checkpoint.step());
    checkpoint.reset();
  }
  QUILLET_TRY(record_device_commit(c, commit.id));
  return c.execute("DELETE FROM document_routing_dirty");
}

// Reads the commit file of `id` and applies it in a transaction of its own; on any failure the transaction is
// rolled back and the file stays, unacknowledged, for the next recovery.
core::Result<void> apply_unacknowledged_commit(core::Connection& c, const fs::path& file, std::string_view id) {
  const std::string text = QUILLET_TRY(read_store_file(file));
  auto commit = core::json::decode_text<DeviceCommit>(text);
  if (!commit) return core::fail(commit.error().message);
  if (commit->id != id) return core::fail("Mismatched device commit identity");
  core::Transaction transaction = QUILLET_TRY(core::Transaction::begin(c));
  QUILLET_TRY(replay_device_commit(c, *commit));
  return transaction.commit();
}

}  // namespace

core::Result<void> recover_device_commits(core::Connection& c) {
  if (!c.is_autocommit()) return core::fail("Device recovery requires a completed SQL transaction");
  const auto files = QUILLET_TRY(list_device_commit_files());
  std::vector<bool> acknowledged;
  acknowledged.reserve(files.size());
  for (const auto& file : files) acknowledged.push_back(QUILLET_TRY(device_commit_acknowledged(c, file.second)));
  if (std::count(acknowledged.begin(), acknowledged.end(), false) > 1)
    return core::fail("Multiple device commits lack acknowledgements; restore the complete device data");
  for (std::size_t k = 0; k < files.size(); ++k) {
    const auto& [file, id] = files[k];
    if (!acknowledged[k]) QUILLET_TRY(apply_unacknowledged_commit(c, file, id));
    QUILLET_TRY(remove_device_commit(c, file, id));
  }
  return {};
}

}  // namespace quillet::documents
