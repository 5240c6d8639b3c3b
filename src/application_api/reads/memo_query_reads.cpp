#include "application_api/reads/memo_query_reads.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "application_api/reads/memo_snapshots.h"
#include "core/api_args.h"
#include "core/api_error.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/time.h"
#include "documents/store/paths.h"
#include "memo_search/memo_search.h"
#include "memos/groups/group_tree_store.h"

namespace quillet::application_api::reads {

namespace api = application_api_types;
namespace codec = core::json;
using core::ErrorCode;

namespace {

constexpr std::string_view kMissingFolder =
    "Live folder not found; it may have been deleted. Use folders.list to choose a live folder. If unfinished work "
    "needs a new folder, read its parent with folders.get and create it with folders.create. Do not keep retrying "
    "the missing ID";
constexpr std::string_view kForeignCursor = "Cursor does not belong to this query";

// The position a memo page ended at, bound to its query by the fingerprint.
struct MemoPageCursor {
  std::string filter;
  std::string created_at;
  std::string memo_id;
};

const codec::RecordSpec& describe(const MemoPageCursor*) {
  static const auto spec = codec::record<MemoPageCursor>("PageCursor", codec::closed)
                               .field<&MemoPageCursor::filter>("filter")
                               .field<&MemoPageCursor::created_at>("created_at")
                               .field<&MemoPageCursor::memo_id>("memo_id")
                               .build();
  return spec;
}

std::unexpected<core::Error> invalid_query(std::string_view message) {
  return core::api_failure(ErrorCode::InvalidArgument, std::string(message));
}

bool is_canonical_day(std::string_view text) {
  auto day = core::parse_day(text);
  return day && core::format_day(*day) == text;
}

std::string day_after(std::string_view day) {
  const auto parsed = core::parse_day(day);
  return core::format_day(std::chrono::year_month_day{std::chrono::sys_days{*parsed} + std::chrono::days{1}});
}

core::Result<void> check_filter_texts(const api::MemoQueryFilters& f) {
  std::optional<core::UtcInstant> after;
  std::optional<core::UtcInstant> before;
  for (const auto& [text, out] : {std::pair{&f.created_after, &after}, std::pair{&f.created_before, &before}}) {
    if (!*text) continue;
    auto parsed = core::parse_rfc3339(**text);
    if (!parsed) return invalid_query("Created time bounds require RFC3339 instants");
    *out = *parsed;
  }
  if (after && before && !(*after < *before)) return invalid_query("Created time bounds are empty or reversed");
  if (f.due_from_day.has_value() != f.due_through_day.has_value())
    return invalid_query("Supply both due calendar bounds");
  if (f.due_from_day) {
    if (!is_canonical_day(*f.due_from_day) || !is_canonical_day(*f.due_through_day))
      return invalid_query("Due bounds require YYYY-MM-DD calendar days");
    if (*f.due_through_day < *f.due_from_day) return invalid_query("Due calendar bounds are reversed");
  }
  return {};
}

// The numeric row ids of labels, each checked to have a row in `table`.
core::Result<std::vector<std::int64_t>> live_label_ids(core::Connection& c, std::string_view table,
                                                       const std::vector<std::string>& ids) {
  std::vector<std::int64_t> out;
  auto statement = QUILLET_TRY(c.prepare(core::concat({"SELECT 1 FROM ", table, " WHERE id = ?1"})));
  for (const std::string& id : ids) {
    const bool digits = !id.empty() && id.size() <= 18 && std::all_of(id.begin(), id.end(), core::is_ascii_digit);
    if (!digits) return core::api_failure(ErrorCode::NotFound, "Live label not found");
    const std::int64_t value = std::stoll(id);
    statement.reset();
    QUILLET_TRY(statement.bind(1, value));
    if (QUILLET_TRY(statement.step()) != core::Step::row)
      return core::api_failure(ErrorCode::NotFound, "Live label not found");
    out.push_back(value);
  }
  return out;
}

std::optional<memo_search::MemoKindFilter> kind_filter(const std::optional<api::MemoQueryKind>& kind) {
  if (!kind) return std::nullopt;
  switch (*kind) {
    case api::MemoQueryKind::Memo:
      return memo_search::MemoKindFilter::Memo;
    case api::MemoQueryKind::Reminder:
      return memo_search::MemoKindFilter::MemoWithDueDate;
    case api::MemoQueryKind::Agent:
      return memo_search::MemoKindFilter::MemoAssignedToAi;
  }
  return std::nullopt;
}

std::optional<core::UtcInstant> created_instant(const documents::MemoRecord& record) {
  auto parsed = core::parse_rfc3339(record.memo.created_at);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// Newest first, equal instants by id, unparseable creation times last by id.
void sort_matches(std::vector<documents::MemoRecord>& records) {
  std::vector<std::pair<std::optional<core::UtcInstant>, documents::MemoRecord>> keyed;
  keyed.reserve(records.size());
  for (documents::MemoRecord& r : records) keyed.emplace_back(created_instant(r), std::move(r));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
    if (a.first && *a.first != *b.first) return *a.first > *b.first;
    return a.second.memo.id < b.second.memo.id;
  });
  records.clear();
  for (auto& [instant, record] : keyed) records.push_back(std::move(record));
}

// The compact JSON text of a value that may be absent.
std::string text_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text).dump() : std::string("null");
}

std::vector<std::string> sorted_ids(const std::vector<documents::MemoRecord>& records) {
  std::vector<std::string> ids;
  for (const documents::MemoRecord& r : records) ids.push_back(r.memo.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The revision of the placements a non-"all" scope pages over: the digest of the matching memo ids, so that a
// memo joining or leaving the set ends the walk.
std::optional<std::string> placement_revision(const api::MemoQueryFilters& filters,
                                              const std::vector<documents::MemoRecord>& matches) {
  if (std::holds_alternative<api::AllScope>(filters.shared_folder_scope)) return std::nullopt;
  return core::sha256_hex(nlohmann::json(sorted_ids(matches)).dump());
}

std::string memo_query_fingerprint(std::string_view operation, const std::optional<std::string>& query,
                              const api::MemoQueryFilters& filters, const std::optional<std::string>& placement) {
  return core::sha256_hex(core::concat({"[", nlohmann::json(std::string(operation)).dump(), ",", text_or_null(query),
                                        ",", codec::to_text(filters), ",", text_or_null(placement), "]"}));
}

core::Result<MemoPageCursor> read_page_cursor(std::string_view text, std::string_view fingerprint) {
  auto bytes = core::base64url_decode(text);
  if (!bytes) return invalid_query(kForeignCursor);
  auto cursor = codec::decode_text<MemoPageCursor>(*bytes);
  if (!cursor || cursor->filter != fingerprint || !documents::is_safe_document_id(cursor->memo_id))
    return invalid_query(kForeignCursor);
  return std::move(*cursor);
}

template <class T>
core::Result<T> decode_request(const nlohmann::json& arguments) {
  auto decoded = core::decode_arguments<T>(arguments);
  if (!decoded) return std::unexpected(core::into_error(std::move(decoded).error()));
  return std::move(*decoded);
}

core::Result<nlohmann::json> count_memos(core::Connection& c, const nlohmann::json& arguments) {
  const api::MemoCountRequest request = QUILLET_TRY(decode_request<api::MemoCountRequest>(arguments));
  const std::vector<documents::MemoRecord> matches =
      QUILLET_TRY(query_matching_memos(c, request.query, request.filters));
  const std::string material =
      core::concat({"[{\"filters\":", codec::to_text(request.filters), ",\"query\":", text_or_null(request.query),
                    "},", nlohmann::json(sorted_ids(matches)).dump(), "]"});
  return codec::to_value(api::MemoCount{.count = matches.size(),
                                       .query_revision = core::concat({"query:", core::sha256_hex(material)})});
}

core::Result<nlohmann::json> list_memos(core::Connection& c, std::string_view operation,
                                        const nlohmann::json& arguments) {
  const api::MemoQueryRequest request = QUILLET_TRY(decode_request<api::MemoQueryRequest>(arguments));
  if (request.limit.value < 1 || request.limit.value > 200) return invalid_query("limit must be between 1 and 200");
  std::vector<documents::MemoRecord> matches = QUILLET_TRY(query_matching_memos(c, request.query, request.filters));
  const std::string fingerprint =
      memo_query_fingerprint(operation, request.query, request.filters, placement_revision(request.filters, matches));
  if (request.cursor) {
    const MemoPageCursor cursor = QUILLET_TRY(read_page_cursor(*request.cursor, fingerprint));
    // Memos whose creation time does not parse come after all others, by id. A cursor that ended on a readable
    // time keeps all of them for later pages; a cursor that ended among them (its own time unreadable) goes on
    // by id, so a walk lists every matching memo once.
    const auto parsed_position = core::parse_rfc3339(cursor.created_at);
    const std::optional<core::UtcInstant> position =
        parsed_position ? std::optional<core::UtcInstant>(*parsed_position) : std::nullopt;
    std::erase_if(matches, [&](const documents::MemoRecord& r) {
      const auto created = created_instant(r);
      if (!position) return created.has_value() || r.memo.id <= cursor.memo_id;
      if (!created) return false;
      return !(*created < *position || (*created == *position && r.memo.id > cursor.memo_id));
    });
  }
  const memos::GroupMap groups = QUILLET_TRY(memos::load_memo_groups(c));
  api::MemoPage page;
  const std::size_t count = std::min<std::size_t>(matches.size(), request.limit.value);
  for (std::size_t i = 0; i < count; ++i)
    page.items.push_back(QUILLET_TRY(read_memo_snapshot(c, matches[i].memo.id, groups)));
  if (matches.size() > count && !page.items.empty()) {
    const api::MemoSnapshot& last = page.items.back();
    page.next_cursor = core::base64url_encode(codec::to_text(
        MemoPageCursor{.filter = fingerprint, .created_at = last.created_at, .memo_id = last.memo_id}));
  }
  return codec::to_value(page);
}

}  // namespace

core::Result<std::vector<documents::MemoRecord>> query_matching_memos(core::Connection& c,
                                                                      const std::optional<std::string>& query,
                                                                      const api::MemoQueryFilters& filters) {
  QUILLET_TRY(check_filter_texts(filters));
  const std::vector<std::int64_t> tag_ids = QUILLET_TRY(live_label_ids(c, "tags", filters.tag_ids));
  QUILLET_TRY(live_label_ids(c, "categories", filters.category_ids));
  const memos::GroupMap groups = QUILLET_TRY(memos::load_memo_groups(c));
  if (filters.parent_folder_id && !groups.contains(*filters.parent_folder_id))
    return core::api_failure(ErrorCode::NotFound, std::string(kMissingFolder));

  memo_search::MemoSearchFilter search;
  if (query && !core::is_blank(*query)) search.query = std::string(core::trim(*query));
  if (!tag_ids.empty()) search.tag_ids = tag_ids;
  search.include_untagged = filters.include_untagged;
  search.shared_folder_scope = filters.shared_folder_scope;
  search.kind = kind_filter(filters.kind);
  if (filters.due_from_day) {
    search.due_date_start = *filters.due_from_day;
    search.due_date_end = day_after(*filters.due_through_day);
    search.include_all_recurring = true;
  }
  std::vector<documents::MemoRecord> records =
      QUILLET_TRY(memo_search::search_memo_records(c, search, {.include_fast_records = true}));

  const std::optional<core::UtcInstant> after =
      filters.created_after ? std::optional(*core::parse_rfc3339(*filters.created_after)) : std::nullopt;
  const std::optional<core::UtcInstant> before =
      filters.created_before ? std::optional(*core::parse_rfc3339(*filters.created_before)) : std::nullopt;
  std::erase_if(records, [&](const documents::MemoRecord& r) {
    if (is_review_draft(r.memo)) return true;
    if (!filters.category_ids.empty()) {
      const bool carries = std::any_of(r.categories.begin(), r.categories.end(), [&](const auto& category) {
        return std::find(filters.category_ids.begin(), filters.category_ids.end(), std::to_string(category.id)) !=
               filters.category_ids.end();
      });
      if (!carries) return true;
    }
    if (filters.parent_folder_id && memo_parent_folder(groups, r.memo.id) != *filters.parent_folder_id) return true;
    if (filters.source && r.memo.source_type.value_or("manual") != *filters.source) return true;
    if (filters.pinned && r.memo.is_pinned != *filters.pinned) return true;
    if (after || before) {
      const auto created = created_instant(r);
      if (!created || (after && *created < *after) || (before && !(*created < *before))) return true;
    }
    return false;
  });
  sort_matches(records);
  return records;
}

core::Result<nlohmann::json> run_memo_query_operation(core::Connection& c, std::string_view operation,
                                                      const nlohmann::json& arguments) {
  if (operation == "memos.count") return count_memos(c, arguments);
  return list_memos(c, operation, arguments);
}

}  // namespace quillet::application_api::reads
