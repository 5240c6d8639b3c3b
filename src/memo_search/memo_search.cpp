#include "memo_search/memo_search.h"

#include <fmt/format.h>

#include <variant>

#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/time.h"
#include "documents/store/paths.h"
#include "documents/shared_folders/placement.h"
#include "memo_search/due_window.h"
#include "memo_search/memo_rows.h"

namespace quillet::memo_search {

namespace json = core::json;
namespace types = application_api_types;
using core::Result;

const json::UnitEnumSpec& describe(const MemoKindFilter*) {
  static const auto spec =
      json::unit_enum<MemoKindFilter>("MemoKindFilter", {"memo", "memo_with_due_date", "memo_assigned_to_ai"});
  return spec;
}

namespace {

// Columns 2 to 13 of the statement, after the id and the content expression, in the order next_memo_row reads
// them. The expressions carry their column's name, which a read error gives.
constexpr std::string_view kColumnsAfterContent =
    ", n.title, n.created_at, COALESCE(n.config_json, '{}') AS config_json, COALESCE(n.is_fast_record, 0) != 0 AS "
    "is_fast_record, n.source_type, n.pipeline_session_id, COALESCE(n.is_viewed, 0) != 0 AS is_viewed, "
    "COALESCE(n.is_pinned, 0) != 0 AS is_pinned, n.audio_file_path, n.memo_completed_at, n.error_message, "
    "n.custom_action_text";

constexpr std::string_view kUntagged = "NOT EXISTS (SELECT 1 FROM memo_tags WHERE memo_id = n.id)";

// The statement under construction: its FROM part, its conditions and the values they bind, numbered ?1, ?2,
// ... in the order they are added.
class Query {
 public:
  using Value = std::variant<std::string, std::int64_t>;

  // Adds a value and returns its placeholder. The value is built in place: moving a whole variant here draws
  // a false -Wmaybe-uninitialized from GCC 12 in optimised builds.
  std::string bind(std::string value) {
    values_.emplace_back(std::in_place_type<std::string>, std::move(value));
    return fmt::format("?{}", values_.size());
  }
  std::string bind(std::int64_t value) {
    values_.emplace_back(std::in_place_type<std::int64_t>, value);
    return fmt::format("?{}", values_.size());
  }
  // Joins that give at most one row per memo; the rows are therefore distinct without DISTINCT.
  void join(std::string_view clause) {
    from_ += ' ';
    from_ += clause;
  }
  void where(std::string condition) { conditions_.push_back(std::move(condition)); }

  std::string sql(bool preview_content, bool order_by_due_date) const {
    std::string sql = "SELECT n.id, ";
    sql += preview_content ? fmt::format("SUBSTR(n.content, 1, {}) AS content", kPreviewChars)
                           : std::string("n.content");
    sql += kColumnsAfterContent;
    sql += " FROM memos n";
    sql += from_;
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
      sql += i == 0 ? " WHERE " : " AND ";
      sql += conditions_[i];
    }
    sql += order_by_due_date ? " ORDER BY (SELECT MIN(p.due_date) FROM memo_plans p WHERE p.owner_memo_id = n.id) ASC"
                             : " ORDER BY n.created_at DESC";
    return sql;
  }

  Result<void> bind_all(core::Statement& st) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      QUILLET_TRY(std::visit([&](const auto& v) { return st.bind(index, v); }, values_[i]));
    }
    return {};
  }

 private:
  std::string from_;
  std::vector<std::string> conditions_;
  std::vector<Value> values_;
};

std::string_view before_t(std::string_view text) { return text.substr(0, text.find('T')); }

// The calendar day a created-date bound names: its part before the first "T", trimmed, as "%Y-%m-%d".
std::optional<core::Day> bound_day(std::string_view bound) {
  auto day = core::parse_day(core::trim(before_t(bound)));
  if (!day) return std::nullopt;
  return *day;
}

void add_created_bounds(Query& q, const MemoSearchFilter& f) {
  auto bounds = [&](core::Day first, core::Day last) -> std::optional<DayBounds> {
    if (f.created_days_in_utc) return utc_day_bounds(first, last);
    return local_day_bounds(first, last);
  };
  const std::optional<core::Day> start_day = f.start_date ? bound_day(*f.start_date) : std::nullopt;
  const std::optional<core::Day> end_day = f.end_date ? bound_day(*f.end_date) : std::nullopt;

  if (f.start_date && f.end_date) {
    if (start_day && end_day) {
      if (auto b = bounds(*start_day, *end_day)) {
        q.where("n.created_at >= " + q.bind(b->start));
        q.where("n.created_at < " + q.bind(b->end));
        return;
      }
    }
    q.where("n.created_at >= " + q.bind(*f.start_date));
    q.where("n.created_at <= " + q.bind(*f.end_date));
  } else if (f.start_date) {
    auto b = start_day ? bounds(*start_day, *start_day) : std::nullopt;
    q.where("n.created_at >= " + q.bind(b ? b->start : *f.start_date));
  } else if (f.end_date) {
    if (auto b = end_day ? bounds(*end_day, *end_day) : std::nullopt)
      q.where("n.created_at < " + q.bind(b->end));
    else
      q.where("n.created_at <= " + q.bind(*f.end_date));
  }
}

// Plan conditions are written as semi-joins ("n.id IN (SELECT p.owner_memo_id ...)"), the same test as an
// EXISTS over the memo's plans, but one that lets SQLite start from the plans' indexes instead of visiting every
// memo.
void add_due_range(Query& q, const MemoSearchFilter& f, const std::optional<DueWindow>& window) {
  if (!f.due_date_start && !f.due_date_end) return;
  constexpr std::string_view kMemoWithPlan = "n.id IN (SELECT p.owner_memo_id FROM memo_plans p WHERE ";
  if (!f.include_all_recurring) {
    if (f.due_date_start) q.where(fmt::format("{}p.due_date >= {})", kMemoWithPlan, q.bind(*f.due_date_start)));
    if (f.due_date_end) q.where(fmt::format("{}p.due_date < {})", kMemoWithPlan, q.bind(*f.due_date_end)));
    return;
  }
  std::string dated;
  if (f.due_date_start) dated = "p.due_date >= " + q.bind(*f.due_date_start);
  if (f.due_date_end) {
    if (!dated.empty()) dated += " AND ";
    dated += "p.due_date < " + q.bind(*f.due_date_end);
  }
  std::string recurring =
      "n.id IN (SELECT p.owner_memo_id FROM memo_plans p JOIN memo_plan_recurrence pr ON pr.plan_id = p.id "
      "WHERE p.due_date IS NOT NULL";
  std::optional<std::string> recurrence_end_from;
  if (window) {
    recurrence_end_from = window->first_day;
  } else if (f.due_date_start) {
    recurrence_end_from = core::local_date_of_timestamp(*f.due_date_start);
    if (!recurrence_end_from) recurrence_end_from = std::string(before_t(*f.due_date_start));
  }
  if (recurrence_end_from)
    recurring += " AND (pr.end_date IS NULL OR pr.end_date >= " + q.bind(std::move(*recurrence_end_from)) + ")";
  recurring += ")";
  q.where(fmt::format("({}{}) OR {})", kMemoWithPlan, dated, recurring));
}

void add_kind(Query& q, std::optional<MemoKindFilter> kind) {
  if (!kind) return;
  switch (*kind) {
    case MemoKindFilter::Memo:
      q.where("NOT EXISTS (SELECT 1 FROM memo_plans p WHERE p.owner_memo_id = n.id)");
      break;
    case MemoKindFilter::MemoWithDueDate:
      q.where("n.id IN (SELECT p.owner_memo_id FROM memo_plans p WHERE p.kind = 'reminder')");
      break;
    case MemoKindFilter::MemoAssignedToAi:
      q.where("n.id IN (SELECT p.owner_memo_id FROM memo_plans p WHERE p.kind = 'agent')");
      break;
  }
}

}  // namespace

std::string build_fts_match(std::string_view query) {
  std::string expression;
  std::size_t pos = 0;
  while (pos < query.size()) {
    // One word: the characters up to the next white space, without double quotes.
    std::string word;
    while (pos < query.size()) {
      const auto c = core::decode_char(query, pos);
      const std::size_t length = c ? c->length : 1;
      if (c && core::is_unicode_white_space(c->value)) {
        pos += length;
        break;
      }
      for (std::size_t i = pos; i < pos + length; ++i) {
        if (query[i] != '"') word += query[i];
      }
      pos += length;
    }
    if (word.empty()) continue;
    if (!expression.empty()) expression += ' ';
    // A quoted string is one FTS5 term whatever it holds, so no word can read as an operator, a column filter
    // or a syntax error; the word holds no double quote that could end it.
    expression += '"';
    expression += word;
    expression += "\"*";
  }
  return expression;
}

Result<std::optional<std::string>> resolve_scope_memo_ids(core::Connection& c, const types::SharedFolderScope& scope) {
  if (std::holds_alternative<types::AllScope>(scope)) return std::optional<std::string>();
  const auto* folders = std::get_if<types::FoldersScope>(&scope);
  if (folders != nullptr) {
    if (folders->folder_ids.empty())
      return core::api_failure(core::ErrorCode::InvalidArgument,
                               "Choose at least one Shared folder, or use the all/local scope");
    const documents::Registry registry = QUILLET_TRY(documents::load_shared_folder_registry(c));
    for (const std::string& id : folders->folder_ids) {
      const bool known = std::any_of(registry.folders.begin(), registry.folders.end(),
                                     [&](const documents::SharedFolder& f) { return f.id == id; });
      if (!known)
        return core::api_failure(core::ErrorCode::NotFound, "Shared folder not found; reread shared_folders.list");
    }
  }

  const documents::SharedFolderPlacement placement = QUILLET_TRY(documents::load_shared_folder_placement(c));
  std::vector<std::string> kept;
  auto st = QUILLET_TRY(c.prepare("SELECT id FROM memos ORDER BY id"));
  QUILLET_TRY(st.for_each_row([&](const core::Statement& row) -> Result<void> {
    std::string id = QUILLET_TRY(row.read<std::string>(0));
    const std::string path = documents::document_relative_path("note", id);
    std::optional<std::string_view> origin;
    if (auto found = placement.origins.find(path); found != placement.origins.end()) origin = found->second;
    const std::set<std::string> shared = documents::effective_document_shared_folders(placement, path, origin);
    const bool keep = folders == nullptr ? shared.empty()
                                         : std::any_of(folders->folder_ids.begin(), folders->folder_ids.end(),
                                                       [&](const std::string& f) { return shared.contains(f); });
    if (keep) kept.push_back(std::move(id));
    return {};
  }));
  return std::optional<std::string>(json::to_text(kept));
}

Result<std::vector<documents::MemoRecord>> search_memo_records(core::Connection& c, const MemoSearchFilter& filter,
                                                               MemoSearchFlags flags) {
  // One read transaction for the memo rows and everything read with them: they come from one snapshot, and the
  // statements share one lock instead of taking their own.
  auto snapshot = QUILLET_TRY(core::Savepoint::begin(c, "memo_search"));
  Query q;

  // Scope.
  if (auto ids = QUILLET_TRY(resolve_scope_memo_ids(c, filter.shared_folder_scope)))
    q.where("n.id IN (SELECT value FROM json_each(" + q.bind(std::move(*ids)) + "))");

  // Due window.
  std::optional<DueWindow> window;
  if (filter.due_date_start && filter.due_date_end)
    window = resolve_due_window(*filter.due_date_start, *filter.due_date_end);

  // Text.
  if (filter.query) {
    std::string match = build_fts_match(*filter.query);
    if (!match.empty()) {
      q.join("JOIN memos_fts fts ON n.rowid = fts.rowid");
      q.where("memos_fts MATCH " + q.bind(std::move(match)));
    }
  }

  // Tags.
  const bool has_tags = filter.tag_ids && !filter.tag_ids->empty();
  if (has_tags) {
    std::string placeholders;
    for (std::int64_t id : *filter.tag_ids) {
      if (!placeholders.empty()) placeholders += ", ";
      placeholders += q.bind(id);
    }
    // A semi-join, not a join: each memo comes out once however many of the tags it carries, so the rows need
    // no DISTINCT (which would build a temporary index over every column, content included).
    const std::string tagged =
        fmt::format("n.id IN (SELECT memo_id FROM memo_tags WHERE tag_id IN ({}))", placeholders);
    if (filter.include_untagged)
      q.where(fmt::format("({} OR {})", tagged, kUntagged));
    else
      q.where(tagged);
  } else if (filter.include_untagged) {
    q.where(std::string(kUntagged));
  }

  add_created_bounds(q, filter);
  add_due_range(q, filter, window);
  add_kind(q, filter.kind);
  if (!flags.include_fast_records) q.where("COALESCE(n.is_fast_record, 0) = 0");

  // The rows go straight into their records; the labels and plans of them all are read once the statement is
  // done.
  std::vector<documents::MemoRecord> records;
  {
    auto st = QUILLET_TRY(c.prepare_cached(q.sql(flags.preview_content, flags.order_by_due_date)));
    QUILLET_TRY(q.bind_all(*st));
    while (auto row = next_memo_row(*st)) records.emplace_back().memo = std::move(*row);
  }

  QUILLET_TRY(documents::load_related_rows(c, records));
  if (window) {
    std::erase_if(records,
                  [&](const documents::MemoRecord& record) { return !has_occurrence_in_window(record.plans, *window); });
  }
  QUILLET_TRY(snapshot.release());
  return records;
}

}  // namespace quillet::memo_search
