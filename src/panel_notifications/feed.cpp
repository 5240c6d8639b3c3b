#include "panel_notifications/feed.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/write.h"
#include "core/log.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "db/db.h"
#include "panel_notifications/inbox_time.h"
#include "panel_notifications/plans.h"
#include "panel_notifications/services.h"
#include "panel_notifications/statements.h"

namespace quillet::panel_notifications {

namespace {

using core::Connection;
using core::Result;

constexpr std::string_view kAgentPrefix = "agent-panel:";
constexpr std::size_t kTitleWords = 12;

constexpr const char* kStoredRowsSql =
    "SELECT id,memo_id,plan_id,report_id,instance_date,created_at,viewed_at,failed_at,error_message FROM "
    "panel_notifications WHERE dismissed_at IS NULL ORDER BY id";
constexpr const char* kDerivedRowsSql =
    "SELECT 'memo-panel:'||m.id,m.id,NULL,NULL,NULL,m.created_at,CASE WHEN m.is_viewed<>0 THEN m.created_at ELSE "
    "NULL END,NULL,NULL FROM memos m WHERE m.is_fast_record<>0 AND TRIM(COALESCE(m.memo_completed_at,''))='' AND "
    "julianday(m.created_at)>julianday(?1) AND NOT EXISTS(SELECT 1 FROM panel_notifications p WHERE "
    "p.id='memo-panel:'||m.id) ORDER BY m.id";
constexpr const char* kReportSql =
    "SELECT id,session_id,status,created_at,updated_at,is_deferred,is_viewed,error_message,user_request,memo_id,"
    "plan_id,instance_date,context_json,messages FROM agent_reports WHERE id=?1";

// The memo as the feed reads it, with its plans and its document revision.
struct MemoPlanSummary {
  std::string id;
  std::optional<std::string> due_date;
  bool recurs = false;
};
struct InboxMemo {
  std::string id, content, title, created_at;
  std::optional<std::string> source_type, memo_completed_at, error_message;
  bool is_fast_record = false;
  bool is_viewed = false;
  std::vector<MemoPlanSummary> plans;
  std::optional<std::string> revision;
};

Result<std::optional<InboxMemo>> load_inbox_memo(Connection& c, const std::string& memo_id) {
  core::Statement statement = QUILLET_TRY(c.prepare(
      "SELECT id,content,title,created_at,source_type,memo_completed_at,error_message,is_fast_record,is_viewed "
      "FROM memos WHERE id=?1"));
  QUILLET_TRY(statement.bind_all(memo_id));
  if (QUILLET_TRY(statement.step()) != core::Step::row) return std::optional<InboxMemo>();
  InboxMemo memo;
  memo.id = QUILLET_TRY(statement.read<std::string>(0));
  memo.content = QUILLET_TRY(statement.read<std::string>(1));
  memo.title = QUILLET_TRY(statement.read<std::optional<std::string>>(2)).value_or("");
  memo.created_at = QUILLET_TRY(statement.read<std::string>(3));
  memo.source_type = QUILLET_TRY(statement.read<std::optional<std::string>>(4));
  memo.memo_completed_at = QUILLET_TRY(statement.read<std::optional<std::string>>(5));
  memo.error_message = QUILLET_TRY(statement.read<std::optional<std::string>>(6));
  memo.is_fast_record = QUILLET_TRY(statement.read<std::optional<std::int64_t>>(7)).value_or(0) != 0;
  memo.is_viewed = QUILLET_TRY(statement.read<std::optional<std::int64_t>>(8)).value_or(0) != 0;
  statement.reset();

  core::Statement plans = QUILLET_TRY(c.prepare(
      "SELECT p.id,p.due_date,EXISTS(SELECT 1 FROM memo_plan_recurrence r WHERE r.plan_id=p.id) FROM memo_plans p "
      "WHERE p.owner_memo_id=?1 ORDER BY p.id"));
  QUILLET_TRY(plans.bind_all(memo_id));
  QUILLET_TRY(plans.for_each_row([&](const core::Statement& row) -> Result<void> {
    memo.plans.push_back(MemoPlanSummary{QUILLET_TRY(row.read<std::string>(0)),
                                         QUILLET_TRY(row.read<std::optional<std::string>>(1)),
                                         QUILLET_TRY(row.read<std::int64_t>(2)) != 0});
    return {};
  }));
  if (auto checksum = QUILLET_TRY(note_document_checksum(c, memo_id))) memo.revision = core::concat({"doc:", *checksum});
  return std::optional<InboxMemo>(std::move(memo));
}

Result<void> append_rows(Connection& c, const char* sql, const std::optional<std::string>& bound,
                         std::vector<PanelNotificationRow>& rows) {
  core::Statement statement = QUILLET_TRY(c.prepare(sql));
  if (bound) QUILLET_TRY(statement.bind_all(*bound));
  return statement.for_each_row([&](const core::Statement& s) -> Result<void> {
    rows.push_back(QUILLET_TRY(read_inbox_row(s)));
    return {};
  });
}

std::optional<std::string> group_key(const PanelNotificationRow& row) {
  if (row.report_id) return core::concat({kAgentPrefix, *row.report_id});
  if (row.failed_at) return row.id;
  if (is_memo_row_id(row.id)) return core::concat({kMemoRowPrefix, row.memo_id});
  if (row.plan_id) return reminder_inbox_identity(*row.plan_id, row.instance_date);
  return std::nullopt;
}

std::string_view trimmed_date(const std::optional<std::string>& date) { return date ? core::trim(*date) : ""; }

// The first twelve words of `content`, split at Unicode white space, joined by single spaces.
std::string opening_words(std::string_view content) {
  std::string title;
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < content.size();) {
    auto decoded = core::decode_char(content, pos);
    std::size_t length = decoded ? decoded->length : 1;
    bool space = decoded && core::is_unicode_white_space(decoded->value);
    if (space) {
      in_word = false;
    } else {
      if (!in_word) {
        if (words == kTitleWords) break;
        if (words > 0) title += ' ';
        ++words;
        in_word = true;
      }
      title.append(content.substr(pos, length));
    }
    pos += length;
  }
  return title;
}

Result<std::optional<InboxFeedItem>> build_item(Connection& c, const std::string& key,
                                                std::vector<PanelNotificationRow> rows, std::int64_t now_ms) {
  // The primary row: the latest creation time; an unreadable one counts as earliest; the later row wins a tie.
  std::size_t primary_index = 0;
  std::optional<std::int64_t> primary_time;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto parsed = parse_rfc3339_millis(rows[i].created_at);
    std::optional<std::int64_t> time = parsed ? std::optional<std::int64_t>(*parsed) : std::nullopt;
    if (i == 0 || time >= primary_time) {
      primary_index = i;
      primary_time = time;
    }
  }
  const PanelNotificationRow primary = rows[primary_index];
  for (const PanelNotificationRow& row : rows) {
    if (row.memo_id != primary.memo_id || row.plan_id != primary.plan_id || row.report_id != primary.report_id ||
        trimmed_date(row.instance_date) != trimmed_date(primary.instance_date)) {
      return core::api_failure(core::ErrorCode::ValidationFailed, "Notification ownership is inconsistent");
    }
  }

  std::optional<InboxMemo> memo = QUILLET_TRY(load_inbox_memo(c, primary.memo_id));
  if (!memo) return std::optional<InboxFeedItem>();
  bool fresh = false;
  std::int64_t memo_created_ms = 0;
  if (memo->is_fast_record && (!memo->memo_completed_at || core::is_blank(*memo->memo_completed_at))) {
    memo_created_ms = QUILLET_TRY(parse_rfc3339_millis(memo->created_at));
    if (now_ms - memo_created_ms >= kInboxWindowMs) return std::optional<InboxFeedItem>();
    fresh = true;
  }
  std::int64_t event_ms = QUILLET_TRY(parse_rfc3339_millis(primary.failed_at ? *primary.failed_at : primary.created_at));

  InboxItemKind kind = InboxItemKind::memo;
  bool report_viewed = false;
  std::optional<std::string> report_digest;
  if (primary.report_id) {
    std::optional<AgentReport> report = QUILLET_TRY(load_agent_report(c, *primary.report_id));
    if (!report) return std::optional<InboxFeedItem>();
    bool owned = report->memo_id == memo->id && report->status != AgentReportStatus::active &&
                 (!primary.plan_id || report->plan_id == primary.plan_id) &&
                 (!primary.instance_date || report->instance_date == primary.instance_date);
    if (!owned) return std::optional<InboxFeedItem>();
    event_ms = QUILLET_TRY(parse_rfc3339_millis(report->updated_at));
    report_digest = core::sha256_hex(write_agent_report_json(*report));
    kind = InboxItemKind::agent;
    report_viewed = report->is_viewed;
  } else if (!primary.failed_at && is_memo_row_id(primary.id)) {
    if (memo->error_message) return std::optional<InboxFeedItem>();
    if (core::is_blank(memo->content) && memo->source_type != "agent") return std::optional<InboxFeedItem>();
    kind = fresh ? InboxItemKind::draft : InboxItemKind::memo;
  } else {
    if (fresh) return std::optional<InboxFeedItem>();
    if (primary.plan_id) {
      auto plan = std::find_if(memo->plans.begin(), memo->plans.end(),
                               [&](const MemoPlanSummary& p) { return p.id == *primary.plan_id; });
      if (plan == memo->plans.end()) return std::optional<InboxFeedItem>();
      if (!plan->due_date || core::is_blank(*plan->due_date)) return std::optional<InboxFeedItem>();
      if (!plan->recurs && primary.instance_date) {
        std::string_view date = core::trim(*primary.instance_date);
        std::optional<std::string> local = plan_due_local_date(*plan->due_date);
        if (!date.empty() && (!local || *local != date)) return std::optional<InboxFeedItem>();
      }
      kind = primary.failed_at ? InboxItemKind::agent : InboxItemKind::reminder;
    } else {
      if (!primary.failed_at) return std::optional<InboxFeedItem>();
      kind = InboxItemKind::agent;
    }
  }
  if (now_ms - event_ms >= kInboxWindowMs) return std::optional<InboxFeedItem>();

  InboxFeedItem item;
  item.notification_id = key;
  item.source = memo->source_type.value_or("manual");
  bool any_viewed = std::any_of(rows.begin(), rows.end(), [](const PanelNotificationRow& r) { return r.viewed_at; });
  bool memo_viewed = (kind == InboxItemKind::memo || kind == InboxItemKind::draft) && memo->is_viewed;
  item.unread = !(any_viewed || report_viewed || memo_viewed || (fresh && item.source == "recording"));
  if (!memo->revision) return core::fail("Memo projection missing");
  nlohmann::json content = nlohmann::json::array(
      {*memo->revision, report_digest ? nlohmann::json(*report_digest) : nlohmann::json(nullptr),
       inbox_rows_to_json(rows)});
  item.revision = core::concat({"notification:", core::sha256_hex(core::json::write_compact(content))});
  item.title = core::is_blank(memo->title) ? opening_words(memo->content) : memo->title;
  std::optional<std::string> created_at = format_inbox_time(event_ms);
  if (!created_at) return core::fail("Invalid notification time");
  item.created_at = std::move(*created_at);
  item.memo_id = memo->id;
  item.plan_id = primary.plan_id;
  item.report_id = primary.report_id;
  item.instance_date = primary.instance_date;
  item.error_message = primary.error_message;
  item.lifecycle = fresh ? InboxOwnerLifecycle::draft : InboxOwnerLifecycle::saved;
  item.kind = kind;
  item.rows = std::move(rows);
  item.event_time_ms = event_ms;
  item.valid_until_ms = saturating_add(event_ms, kInboxWindowMs);
  if (fresh) item.valid_until_ms = std::min(item.valid_until_ms, saturating_add(memo_created_ms, kInboxWindowMs));
  return std::optional<InboxFeedItem>(std::move(item));
}

// Writes the member `key` with a text, or null when there is none.
void put(core::json::TextWriter& w, std::string_view key, const std::optional<std::string>& value) {
  w.key(key);
  if (value) {
    w.string(*value);
  } else {
    w.null();
  }
}
void put(core::json::TextWriter& w, std::string_view key, std::string_view value) {
  w.key(key);
  w.string(value);
}
void put(core::json::TextWriter& w, std::string_view key, const std::string& value) {
  put(w, key, std::string_view(value));
}
// Writes the member only when there is a value.
void put_present(core::json::TextWriter& w, std::string_view key, const std::optional<std::string>& value) {
  if (value) put(w, key, std::string_view(*value));
}

}  // namespace

core::Result<PanelNotificationRow> read_inbox_row(const core::Statement& s) {
  PanelNotificationRow row;
  row.id = QUILLET_TRY(s.read<std::string>(0));
  row.memo_id = QUILLET_TRY(s.read<std::string>(1));
  row.plan_id = QUILLET_TRY(s.read<std::optional<std::string>>(2));
  row.report_id = QUILLET_TRY(s.read<std::optional<std::string>>(3));
  row.instance_date = QUILLET_TRY(s.read<std::optional<std::string>>(4));
  row.created_at = QUILLET_TRY(s.read<std::string>(5));
  row.viewed_at = QUILLET_TRY(s.read<std::optional<std::string>>(6));
  row.failed_at = QUILLET_TRY(s.read<std::optional<std::string>>(7));
  row.error_message = QUILLET_TRY(s.read<std::optional<std::string>>(8));
  return row;
}

std::string_view kind_name(InboxItemKind kind) {
  switch (kind) {
    case InboxItemKind::memo: return "memo";
    case InboxItemKind::draft: return "draft";
    case InboxItemKind::reminder: return "reminder";
    case InboxItemKind::agent: return "agent";
  }
  return "memo";
}

std::string reminder_inbox_identity(std::string_view plan_id, const std::optional<std::string>& instance_date) {
  std::string out = "reminder-panel:[";
  core::json::append_escaped(out, plan_id);
  out += ',';
  core::json::append_escaped(out, trimmed_date(instance_date));
  out += ']';
  return out;
}

nlohmann::json inbox_rows_to_json(const std::vector<PanelNotificationRow>& rows) {
  auto optional_value = [](const std::optional<std::string>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
  };
  nlohmann::json array = nlohmann::json::array();
  for (const PanelNotificationRow& row : rows) {
    nlohmann::json object = {{"id", row.id},
                             {"memoId", row.memo_id},
                             {"planId", optional_value(row.plan_id)},
                             {"reportId", optional_value(row.report_id)},
                             {"instanceDate", optional_value(row.instance_date)},
                             {"createdAt", row.created_at},
                             {"viewedAt", optional_value(row.viewed_at)},
                             {"failedAt", optional_value(row.failed_at)},
                             {"errorMessage", optional_value(row.error_message)}};
    if (row.inbox_item_id) object["inboxItemId"] = *row.inbox_item_id;
    if (row.repository_revision) object["repositoryRevision"] = *row.repository_revision;
    if (row.owner_lifecycle) object["ownerLifecycle"] = std::string(lifecycle_name(*row.owner_lifecycle));
    array.push_back(std::move(object));
  }
  return array;
}

std::string inbox_rows_front_end_json(const std::vector<PanelNotificationRow>& rows) {
  core::json::TextWriter w;
  w.begin_array();
  for (const PanelNotificationRow& row : rows) {
    w.begin_object();
    put(w, "id", row.id);
    put(w, "memoId", row.memo_id);
    put(w, "planId", row.plan_id);
    put(w, "reportId", row.report_id);
    put(w, "instanceDate", row.instance_date);
    put(w, "createdAt", row.created_at);
    put(w, "viewedAt", row.viewed_at);
    put(w, "failedAt", row.failed_at);
    put(w, "errorMessage", row.error_message);
    put_present(w, "inboxItemId", row.inbox_item_id);
    put_present(w, "repositoryRevision", row.repository_revision);
    if (row.owner_lifecycle) put(w, "ownerLifecycle", lifecycle_name(*row.owner_lifecycle));
    w.end_object();
  }
  w.end_array();
  return w.take();
}

PanelNotificationRow stamp_inbox_row(const InboxFeedItem& item, const PanelNotificationRow& row) {
  PanelNotificationRow stamped = row;
  stamped.inbox_item_id = item.notification_id;
  stamped.repository_revision = item.revision;
  stamped.owner_lifecycle = item.lifecycle;
  return stamped;
}

core::Result<std::optional<AgentReport>> load_agent_report(Connection& c, std::string_view report_id) {
  core::Statement s = QUILLET_TRY(c.prepare(kReportSql));
  QUILLET_TRY(s.bind_all(report_id));
  if (QUILLET_TRY(s.step()) != core::Step::row) return std::optional<AgentReport>();
  AgentReport r;
  r.id = QUILLET_TRY(s.read<std::string>(0));
  r.session_id = QUILLET_TRY(s.read<std::string>(1));
  std::string status = QUILLET_TRY(s.read<std::string>(2));
  if (status == "active") {
    r.status = AgentReportStatus::active;
  } else if (status == "completed") {
    r.status = AgentReportStatus::completed;
  } else if (status == "failed") {
    r.status = AgentReportStatus::failed;
  } else {
    return core::fail(core::concat({"Unknown agent report status: ", status}));
  }
  r.created_at = QUILLET_TRY(s.read<std::string>(3));
  r.updated_at = QUILLET_TRY(s.read<std::string>(4));
  r.is_deferred = QUILLET_TRY(s.read<std::int64_t>(5)) != 0;
  r.is_viewed = QUILLET_TRY(s.read<std::int64_t>(6)) != 0;
  r.error_message = QUILLET_TRY(s.read<std::optional<std::string>>(7));
  r.user_request = QUILLET_TRY(s.read<std::optional<std::string>>(8));
  r.memo_id = QUILLET_TRY(s.read<std::optional<std::string>>(9));
  r.plan_id = QUILLET_TRY(s.read<std::optional<std::string>>(10));
  r.instance_date = QUILLET_TRY(s.read<std::optional<std::string>>(11));
  r.context_json = QUILLET_TRY(s.read<std::optional<std::string>>(12));
  r.messages = QUILLET_TRY(s.read<std::string>(13));
  return std::optional<AgentReport>(std::move(r));
}

std::string write_agent_report_json(const AgentReport& report) {
  static constexpr std::string_view kStatus[] = {"active", "completed", "failed"};
  core::json::TextWriter w;
  w.begin_object();
  put(w, "id", report.id);
  put(w, "sessionId", report.session_id);
  put(w, "status", kStatus[static_cast<int>(report.status)]);
  put(w, "createdAt", report.created_at);
  put(w, "updatedAt", report.updated_at);
  w.key("isDeferred");
  w.boolean(report.is_deferred);
  w.key("isViewed");
  w.boolean(report.is_viewed);
  put(w, "errorMessage", report.error_message);
  put(w, "userRequest", report.user_request);
  put(w, "memoId", report.memo_id);
  put(w, "planId", report.plan_id);
  put(w, "instanceDate", report.instance_date);
  put(w, "contextJson", report.context_json);
  w.end_object();
  return w.take();
}

core::Result<std::vector<InboxFeedItem>> build_inbox_feed(Connection& c, std::int64_t now_ms) {
  std::vector<PanelNotificationRow> rows;
  QUILLET_TRY(append_rows(c, kStoredRowsSql, std::nullopt, rows));
  std::optional<std::string> bound = now_ms >= std::numeric_limits<std::int64_t>::min() + kInboxWindowMs
                                         ? format_inbox_time(now_ms - kInboxWindowMs)
                                         : std::nullopt;
  if (!bound) return core::fail("Invalid inbox time");
  QUILLET_TRY(append_rows(c, kDerivedRowsSql, bound, rows));

  std::map<std::string, std::vector<PanelNotificationRow>> groups;
  for (PanelNotificationRow& row : rows) {
    if (std::optional<std::string> key = group_key(row)) groups[*key].push_back(std::move(row));
  }
  std::vector<InboxFeedItem> items;
  for (auto& [key, group] : groups) {
    auto item = build_item(c, key, std::move(group), now_ms);
    if (!item) {
      QUILLET_LOG_WARN("quillet::panel_notifications", "Inbox item cannot be shown: {}", item.error().message())
          .field("notification_id", key);
      return core::fail(std::move(item).error());
    }
    if (*item) items.push_back(std::move(**item));
  }
  std::sort(items.begin(), items.end(), [](const InboxFeedItem& a, const InboxFeedItem& b) {
    if (a.event_time_ms != b.event_time_ms) return a.event_time_ms > b.event_time_ms;
    return a.notification_id < b.notification_id;
  });
  return items;
}

namespace {

struct SnapshotCache {
  std::mutex mutex;
  std::shared_ptr<const std::vector<InboxFeedItem>> items;
  std::uint64_t generation = 0;
  std::int64_t total_changes = 0;
  std::int64_t built_at = 0;
  std::int64_t valid_until = 0;
};

SnapshotCache& snapshot_cache() {
  static SnapshotCache cache;
  return cache;
}

}  // namespace

core::Result<std::shared_ptr<const std::vector<InboxFeedItem>>> cached_inbox_snapshot(Connection& c,
                                                                                      std::int64_t now_ms) {
  SnapshotCache& cache = snapshot_cache();
  const std::uint64_t generation = db::open_count();
  {
    std::lock_guard guard(cache.mutex);
    if (cache.items && cache.generation == generation && cache.total_changes == c.total_changes() &&
        cache.built_at <= now_ms && now_ms < cache.valid_until) {
      return cache.items;
    }
  }
  auto built = std::make_shared<const std::vector<InboxFeedItem>>(QUILLET_TRY(build_inbox_feed(c, now_ms)));
  std::int64_t valid_until = std::numeric_limits<std::int64_t>::max();
  for (const InboxFeedItem& item : *built) valid_until = std::min(valid_until, item.valid_until_ms);
  std::lock_guard guard(cache.mutex);
  cache.items = built;
  cache.generation = generation;
  cache.total_changes = c.total_changes();
  cache.built_at = now_ms;
  cache.valid_until = valid_until;
  return built;
}

core::Result<std::shared_ptr<const std::vector<InboxFeedItem>>> cached_inbox_snapshot(Connection& c) {
  return cached_inbox_snapshot(c, inbox_now_ms());
}

}  // namespace quillet::panel_notifications
