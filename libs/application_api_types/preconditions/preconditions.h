// Which request fields of a write name the resources it acts on, and which revisions of them the caller
// asserts: one fixed list of pointer patterns per operation id, published in every operation descriptor.
//
// A pattern is a JSON pointer into the request in which a `*` token stands for every index of the array at that
// place; the paths of one precondition are paired by the indexes their `*` tokens bind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/effect.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The kind of resource a precondition or a result addresses.
enum class ResourceKind {
  AssistantChat,
  AssistantVoice,
  Memo,
  Folder,
  SharedFolder,
  SharedFolderMove,
  Tag,
  Category,
  Selection,
  CommentMessage,
  Plan,
  Link,
  Report,
  EditorSession,
  Job,
  QueueTask,
  ModelSlot,
  Capture,
  Processing,
  ProcessingInput,
  ProcessingOutput,
  Notification,
  Attachment,
  Upload,
  TaskInput,
  ListScope,
  ViewScope,
  Recovery,
  Conflict,
};
const core::json::UnitEnumSpec& describe(const ResourceKind*);

// Which revision of a resource the value at a precondition's revision path is.
enum class RevisionRole { Current, Options, Assignments, Impact, Draft, Base };
const core::json::UnitEnumSpec& describe(const RevisionRole*);

// One resource a write binds. Only ever written: absent paths are written as null.
struct ResourcePrecondition {
  ResourceKind kind = ResourceKind::Memo;
  std::string id_path;  // empty only when the request names the resource by an endpoint pair
  std::optional<std::string> revision_path;
  RevisionRole revision_role = RevisionRole::Current;
  std::optional<std::string> owner_path;  // the id of the memo that owns the resource
  bool operator==(const ResourcePrecondition&) const = default;
};
const core::json::RecordSpec& describe(const ResourcePrecondition*);

// The recorded preconditions of a write or execute operation, in table order; none when the table has no entry
// for the id (an entry may list no preconditions). Ids compare exactly.
std::optional<std::vector<ResourcePrecondition>> find_preconditions(std::string_view operation_id);

// The preconditions a descriptor publishes: empty for a read, whatever the id, without a lookup; the recorded
// list otherwise. A write or execute id without an entry is a defect of the program's own tables: the program
// stops with "Missing shared mutation preconditions for <id>".
std::vector<ResourcePrecondition> operation_preconditions(std::string_view operation_id, Effect effect);

// The text the catalogue stops with for a write or execute id without preconditions.
std::string missing_preconditions_text(std::string_view operation_id);

// Every operation id that has an entry, in table order.
std::vector<std::string_view> operations_with_preconditions();

// Whether `text` is an acceptable JSON pointer: at most 1024 bytes, at most 32 reference tokens, empty or
// beginning with "/", and every "~" followed by "0" or "1". Any other character, "*" included, is an ordinary
// token character.
bool is_valid_json_pointer(std::string_view text);

}  // namespace quillet::application_api_types
