#include "memos/migrations/group_tree.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/crypto.h"
#include "core/sqlite.h"
#include "core/text.h"
#include "core/time.h"
#include "memos/groups/group_tree_store.h"
#include "memos/migrations/checks.h"

namespace quillet::memos {

namespace {

using core::Connection;
using core::Result;
using core::Statement;

constexpr std::string_view kCreateGroups = R"sql(
CREATE TABLE IF NOT EXISTS groups (
  id TEXT PRIMARY KEY,
  name TEXT,
  show_as_single INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
)sql";

// The Unicode lower-case form of a title, used only to order group members: the C library's Unicode case
// table (through the built-in C.UTF-8 locale), plus the one character whose lower-case form is two characters.
// Bytes that are not UTF-8 are kept as they are.
std::string to_lowercase(std::string_view text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto decoded = core::decode_char(text, at);
    if (!decoded) {
      out += text[at++];
      continue;
    }
    at += decoded->length;
    char32_t c = decoded->value;
    if (c == U'\u0130') {
      out += "i\u0307";
    } else if (c < 0x80) {
      out += core::ascii_lower(static_cast<char>(c));
    } else {
      core::append_utf8(out, utf8 != nullptr ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8)) : c);
    }
  }
  return out;
}

struct Member {
  std::string id;
  std::string title;
  std::string created_at;
  std::optional<std::int64_t> show_as_single;  // none: the memo has no preferences row
  std::optional<std::string> custom_name;
  std::optional<std::int64_t> sort_position;
  std::string title_key;  // lower-case title
};

Result<std::vector<Member>> read_members(Connection& c, const std::vector<std::string>& ids, bool with_preferences) {
  std::string placeholders;
  for (std::size_t i = 0; i < ids.size(); ++i) placeholders += i == 0 ? "?" : ",?";
  std::string sql =
      with_preferences
          ? "SELECT m.id, COALESCE(NULLIF(TRIM(m.title), ''), TRIM(m.content)), m.created_at, p.show_as_single, "
            "p.custom_name, p.sort_position FROM memos m LEFT JOIN memo_link_preferences p ON p.memo_id = m.id "
            "WHERE m.id IN (" + placeholders + ")"
          : "SELECT m.id, COALESCE(NULLIF(TRIM(m.title), ''), TRIM(m.content)), m.created_at, NULL, NULL, NULL "
            "FROM memos m WHERE m.id IN (" + placeholders + ")";
  auto st = QUILLET_TRY(c.prepare(sql));
  for (std::size_t i = 0; i < ids.size(); ++i) QUILLET_TRY(st.bind(static_cast<int>(i + 1), ids[i]));
  std::vector<Member> members;
  QUILLET_TRY(st.for_each_row([&](const Statement& row) -> Result<void> {
    Member m;
    m.id = QUILLET_TRY(row.read<std::string>(0));
    m.title = QUILLET_TRY(row.read<std::string>(1));
    m.created_at = QUILLET_TRY(row.read<std::string>(2));
    if (!row.is_null(3)) m.show_as_single = row.column_int64(3);
    if (!row.is_null(4)) m.custom_name = row.column_text(4);
    if (!row.is_null(5)) m.sort_position = row.column_int64(5);
    m.title_key = to_lowercase(m.title);
    members.push_back(std::move(m));
    return {};
  }));
  return members;
}

// Members with a position first, by position; then the others by lower-case title, the later creation first.
void sort_members(std::vector<Member>& members) {
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    if (a.sort_position.has_value() != b.sort_position.has_value()) return a.sort_position.has_value();
    if (a.sort_position) return *a.sort_position < *b.sort_position;
    if (a.title_key != b.title_key) return a.title_key < b.title_key;
    return a.created_at > b.created_at;
  });
}

std::string group_id_for(std::vector<std::string> member_ids) {
  std::sort(member_ids.begin(), member_ids.end());
  std::string joined;
  for (std::size_t i = 0; i < member_ids.size(); ++i) {
    if (i > 0) joined += '\0';
    joined += member_ids[i];
  }
  return "group_" + core::sha256_hex(joined);
}

// The connected sets of the undirected link graph, each as its members in walk order.
Result<std::vector<std::vector<std::string>>> linked_sets(Connection& c) {
  std::vector<std::string> keys;  // in order of first appearance
  std::unordered_map<std::string, std::vector<std::string>> neighbours;
  auto add = [&](const std::string& from, const std::string& to) {
    auto [entry, inserted] = neighbours.try_emplace(from);
    if (inserted) keys.push_back(from);
    entry->second.push_back(to);
  };
  auto st = QUILLET_TRY(c.prepare("SELECT memo_a, memo_b FROM memo_links"));
  QUILLET_TRY(st.for_each_row([&](const Statement& row) -> Result<void> {
    std::string a = QUILLET_TRY(row.read<std::string>(0));
    std::string b = QUILLET_TRY(row.read<std::string>(1));
    add(a, b);
    add(b, a);
    return {};
  }));

  std::vector<std::vector<std::string>> sets;
  std::unordered_set<std::string> visited;
  for (const auto& key : keys) {
    if (!visited.insert(key).second) continue;
    std::vector<std::string> members;
    std::vector<std::string> stack{key};
    while (!stack.empty()) {
      std::string id = std::move(stack.back());
      stack.pop_back();
      for (const auto& next : neighbours[id]) {
        if (visited.insert(next).second) stack.push_back(next);
      }
      members.push_back(std::move(id));
    }
    sets.push_back(std::move(members));
  }
  return sets;
}

Result<void> insert_group(Connection& c, const std::vector<std::string>& member_ids, bool with_preferences) {
  std::vector<Member> members = QUILLET_TRY(read_members(c, member_ids, with_preferences));
  sort_members(members);

  std::int64_t show_as_single = 0;
  for (const auto& m : members) {
    if (m.show_as_single) {
      show_as_single = *m.show_as_single != 0 ? 1 : 0;
      break;
    }
  }
  std::optional<std::string> name;
  for (const auto& m : members) {
    if (m.custom_name && !core::is_blank(*m.custom_name)) {
      name = std::string(core::trim(*m.custom_name));
      break;
    }
  }
  std::vector<std::string> content;
  for (const auto& m : members) content.push_back("memo_" + m.id);
  std::string created_at;  // empty when no member is a memo
  if (!members.empty()) {
    created_at = std::min_element(members.begin(), members.end(), [](const Member& a, const Member& b) {
                   return a.created_at < b.created_at;
                 })->created_at;
  }

  auto st = QUILLET_TRY(c.prepare(
      "INSERT OR IGNORE INTO groups (id, name, show_as_single, content, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
  QUILLET_TRY(st.bind_all(group_id_for(member_ids), name, show_as_single, group_content_json(content), created_at,
                          core::format_rfc3339(core::utc_now())));
  QUILLET_TRY(st.step());
  return {};
}

}  // namespace

Result<void> migrate_memo_links_to_groups(Connection& c) {
  if (QUILLET_TRY(table_exists(c, "memo_groups"))) return {};
  const bool has_links = QUILLET_TRY(table_exists(c, "memo_links"));
  const bool has_preferences = QUILLET_TRY(table_exists(c, "memo_link_preferences"));
  if (!has_links && !has_preferences) {
    return c.execute(std::string(kCreateGroups) +
                     "INSERT OR IGNORE INTO groups (id, name, show_as_single, content, created_at, updated_at) "
                     "VALUES ('group_root', NULL, 0, '[]', '1970-01-01T00:00:00Z', '1970-01-01T00:00:00Z');");
  }

  print_progress("[Memos] Migrating schema v32\u2192v33: memo links to groups");
  auto tx = QUILLET_TRY(core::Transaction::begin(c, core::BeginMode::deferred));
  QUILLET_TRY(c.execute(std::string(kCreateGroups)));
  if (has_links) {
    for (const auto& members : QUILLET_TRY(linked_sets(c))) {
      if (members.size() < 2) continue;
      QUILLET_TRY(insert_group(c, members, has_preferences));
    }
  }

  std::vector<std::string> group_ids;
  auto read = QUILLET_TRY(c.prepare("SELECT id FROM groups WHERE id != 'group_root' ORDER BY created_at, id"));
  QUILLET_TRY(read.for_each_row([&](const Statement& row) { group_ids.push_back(row.column_text(0)); }));
  auto root = QUILLET_TRY(c.prepare(
      "INSERT INTO groups (id, name, show_as_single, content, created_at, updated_at) "
      "VALUES ('group_root', NULL, 0, ?1, '1970-01-01T00:00:00Z', ?2) "
      "ON CONFLICT(id) DO UPDATE SET content = excluded.content, updated_at = excluded.updated_at"));
  QUILLET_TRY(root.bind_all(group_content_json(group_ids), core::format_rfc3339(core::utc_now())));
  QUILLET_TRY(root.step());
  QUILLET_TRY(c.execute("DROP TABLE IF EXISTS memo_link_preferences; DROP TABLE IF EXISTS memo_links;"));
  return tx.commit();
}

}  // namespace quillet::memos
