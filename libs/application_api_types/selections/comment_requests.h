// The requests that change one selection's discussion: append a message, edit one, remove one. None names an
// author (the caller's context decides it). Each may carry a working-document update committed with it. Also the
// envelope in which the front end hands one comment-related write to the native side.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/selections/selection_actions.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// The message text must be nonempty by the published contract; the operation checks it.
struct CommentAddRequest {
  std::string memo_id;
  std::string selection_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  std::string comment;
  std::optional<MemoDocumentUpdate> document;
  bool operator==(const CommentAddRequest&) const = default;
};
const core::json::RecordSpec& describe(const CommentAddRequest*);

// No message id addresses the sole message, or writes the first one of an empty discussion.
struct CommentSetRequest {
  std::string memo_id;
  std::string selection_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  std::string comment;
  std::optional<std::string> message_id;
  std::optional<MemoDocumentUpdate> document;
  bool operator==(const CommentSetRequest&) const = default;
};
const core::json::RecordSpec& describe(const CommentSetRequest*);

struct CommentRemoveRequest {
  std::string memo_id;
  std::string selection_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  std::optional<std::string> message_id;  // none: the sole message
  std::optional<MemoDocumentUpdate> document;
  bool operator==(const CommentRemoveRequest&) const = default;
};
const core::json::RecordSpec& describe(const CommentRemoveRequest*);

// One comment-related write of the front end, tagged by its operation id: {"operation": id, "request": request}
// with the ids "selections.create_action", "comments.add", "comments.set" and "comments.remove". Not published.
using NativeCommentRequest =
    std::variant<SelectionActionRequest, CommentAddRequest, CommentSetRequest, CommentRemoveRequest>;
const core::json::AdjacentSpec& describe(const NativeCommentRequest*);

// The request object of the named operation, exactly as its own writer writes it: the input of that operation.
nlohmann::json request_value(const NativeCommentRequest& request);

}  // namespace quillet::application_api_types
