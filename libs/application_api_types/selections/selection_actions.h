// A selection action: one annotation (a plan, a discussion comment or a link) put on a quote or byte range of a
// memo's text in one atomic write. The typed request names its action in `action` and holds only the members
// that action uses; the flat request the front end's selection commands send holds them all and names no action,
// which follows from the members present. The conversions between the two forms go through each form's codec,
// so both read and write exactly as declared.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "application_api_types/core_types/document_edit.h"
#include "application_api_types/plans/plan_create_fields.h"
#include "application_api_types/selections/selection_anchors.h"
#include "application_api_types/text_layer.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

// A plan on the selected text, with an optional comment and link beside it.
struct CreatePlanAction {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  SelectionTarget target;
  std::optional<MemoDocumentUpdate> document;  // left out when written without one
  PlanCreateFields plan;
  std::optional<std::string> comment;
  std::optional<SelectionLinkPrecondition> link_to;
  std::optional<std::string> plan_custom_action_text;  // a new agent plan's instruction; left out when none
  bool operator==(const CreatePlanAction&) const = default;
};
const core::json::RecordSpec& describe(const CreatePlanAction*);

// A discussion comment on the selected text. The comment must not be blank by the published contract; the
// decoder takes any string and the conversion to the flat form refuses a blank one.
struct CreateCommentAction {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  SelectionTarget target;
  std::optional<MemoDocumentUpdate> document;
  std::string comment;
  std::optional<SelectionLinkPrecondition> link_to;
  bool operator==(const CreateCommentAction&) const = default;
};
const core::json::RecordSpec& describe(const CreateCommentAction*);

// A link from the selected text to an existing selection, with an optional comment.
struct CreateLinkAction {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  SelectionTarget target;
  std::optional<MemoDocumentUpdate> document;
  SelectionLinkPrecondition link_to;
  std::optional<std::string> comment;
  bool operator==(const CreateLinkAction&) const = default;
};
const core::json::RecordSpec& describe(const CreateLinkAction*);

// The request of selections.create_action, tagged by `action`: "create_plan", "create_comment" or "create_link".
// Every variant is closed.
using SelectionActionRequest = std::variant<CreatePlanAction, CreateCommentAction, CreateLinkAction>;
const core::json::TaggedSpec& describe(const SelectionActionRequest*);

// The flat selection action. Closed; it has no published schema.
struct SelectionCreateRequest {
  std::string memo_id;
  TextLayer text_layer = TextLayer::Source;
  std::string expected_revision;
  std::string idempotency_key;
  SelectionTarget target;
  std::optional<std::string> comment;
  std::optional<PlanCreateFields> plan;
  std::optional<std::string> plan_custom_action_text;  // left out when none
  std::optional<SelectionLinkPrecondition> link_to;
  std::optional<MemoDocumentUpdate> document;  // left out when none
  bool operator==(const SelectionCreateRequest&) const = default;
};
const core::json::RecordSpec& describe(const SelectionCreateRequest*);

// The arguments of selections.create_action read as the typed request; a failure is INVALID_ARGUMENT "Arguments
// do not match the operation schema" with the decoder's text and path.
std::expected<SelectionActionRequest, core::ApiError> decode_selection_action(const nlohmann::json& arguments);

// The typed request a flat request denotes: a plan wins over a link, a link over a nonblank comment (Unicode
// white space counts as blank); with none of them the request is refused with "Create a plan, comment or link on
// the selected text". The plan's members (`plan`, `plan_custom_action_text`) are dropped for the other actions.
std::expected<SelectionActionRequest, core::ApiError> action_request_from_create_request(
    const SelectionCreateRequest& request);

// The flat form of a typed request. A create_comment whose comment is blank is refused with "A selected comment
// requires nonempty text".
std::expected<SelectionCreateRequest, core::ApiError> create_request_from_action_request(
    const SelectionActionRequest& request);

}  // namespace quillet::application_api_types
