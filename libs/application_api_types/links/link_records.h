// Links as the API reports them and the request of a page of them. A link is undirected and joins two memos or
// two selections; each end carries its owner's revision, and the link its own. Only the request is closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.h"

namespace quillet::application_api_types {

enum class LinkKind { Memo, Selection };
const core::json::UnitEnumSpec& describe(const LinkKind*);

// One end of a link: a memo, or a selection inside it.
struct LinkOwner {
  std::string memo_id;
  std::optional<std::string> selection_id;  // none for a memo end
  std::string revision;
  std::optional<bool> anchor_present;
  bool operator==(const LinkOwner&) const = default;
};
const core::json::RecordSpec& describe(const LinkOwner*);

struct LinkSnapshot {
  std::string link_id;
  std::string revision;
  LinkKind kind = LinkKind::Memo;
  LinkOwner left;
  LinkOwner right;
  bool operator==(const LinkSnapshot&) const = default;
};
const core::json::RecordSpec& describe(const LinkSnapshot*);

struct LinkPage {
  std::vector<LinkSnapshot> items;
  std::optional<std::string> next_cursor;  // none on the last page
  bool operator==(const LinkPage&) const = default;
};
const core::json::RecordSpec& describe(const LinkPage*);

// links.list and links.backlinks; the page size and cursor are the operations' to check.
struct LinkPageRequest {
  std::string memo_id;
  std::optional<std::string> selection_id;  // only the links of this selection
  std::optional<LinkKind> kind;
  core::json::Size limit = 50;
  std::optional<std::string> cursor;
  bool operator==(const LinkPageRequest&) const = default;
};
const core::json::RecordSpec& describe(const LinkPageRequest*);

}  // namespace quillet::application_api_types
