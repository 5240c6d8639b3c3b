#include "application_api_types/selections/selection_actions.h"

#include <nlohmann/json.hpp>

#include "core/api_args.h"
#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {

constexpr std::string_view kSelectionActionsModule = "selections";

// The six members every action starts with, in this order. `document` is left out when none and shows no
// default; in the array form it may be left off only at the end.
template <class R>
json::RecordBuilder<R>& action_address(json::RecordBuilder<R>& builder) {
  return builder.template field<&R::memo_id>("memo_id")
      .template field<&R::text_layer>("text_layer", json::defaulted)
      .template field<&R::expected_revision>("expected_revision")
      .template field<&R::idempotency_key>("idempotency_key")
      .template field<&R::target>("target")
      .template field<&R::document>("document", json::defaulted, json::omit_none, json::no_schema_default);
}

core::ApiError selected_action_error(std::string message) {
  return core::ApiError::make(core::ErrorCode::InvalidArgument, std::move(message), false);
}

bool is_nonblank_comment(const std::optional<std::string>& comment) { return comment && !core::is_blank(*comment); }

}  // namespace

const json::RecordSpec& describe(const CreatePlanAction*) {
  using R = CreatePlanAction;
  static const auto spec = [] {
    auto builder = json::record<R>("CreatePlanAction", json::closed);
    return action_address(builder)
        .template field<&R::plan>("plan")
        .template field<&R::comment>("comment")
        .template field<&R::link_to>("link_to")
        .template field<&R::plan_custom_action_text>("plan_custom_action_text", json::defaulted, json::omit_none,
                                                     json::no_schema_default)
        .build();
  }();
  return spec;
}

const json::RecordSpec& describe(const CreateCommentAction*) {
  using R = CreateCommentAction;
  static const auto spec = [] {
    auto builder = json::record<R>("CreateCommentAction", json::closed);
    return action_address(builder)
        .template field<&R::comment>("comment", json::min_length(1))
        .template field<&R::link_to>("link_to")
        .build();
  }();
  return spec;
}

const json::RecordSpec& describe(const CreateLinkAction*) {
  using R = CreateLinkAction;
  static const auto spec = [] {
    auto builder = json::record<R>("CreateLinkAction", json::closed);
    return action_address(builder)
        .template field<&R::link_to>("link_to")
        .template field<&R::comment>("comment")
        .build();
  }();
  return spec;
}

const json::TaggedSpec& describe(const SelectionActionRequest*) {
  static const auto spec =
      json::tagged<SelectionActionRequest>("SelectionActionRequest", "action", json::closed,
                                           {json::alternative<CreatePlanAction>("create_plan"),
                                            json::alternative<CreateCommentAction>("create_comment"),
                                            json::alternative<CreateLinkAction>("create_link")})
          .api_module(kSelectionActionsModule);
  return spec;
}

const json::RecordSpec& describe(const SelectionCreateRequest*) {
  using R = SelectionCreateRequest;
  static const auto spec =
      json::record<R>("SelectionCreateRequest", json::closed)
          .api_module(kSelectionActionsModule)
          .field<&R::memo_id>("memo_id")
          .field<&R::text_layer>("text_layer", json::defaulted)
          .field<&R::expected_revision>("expected_revision")
          .field<&R::idempotency_key>("idempotency_key")
          .field<&R::target>("target")
          .field<&R::comment>("comment")
          .field<&R::plan>("plan")
          .field<&R::plan_custom_action_text>("plan_custom_action_text", json::defaulted, json::omit_none,
                                              json::no_schema_default)
          .field<&R::link_to>("link_to")
          .field<&R::document>("document", json::defaulted, json::omit_none, json::no_schema_default)
          .build();
  return spec;
}

std::expected<SelectionActionRequest, core::ApiError> decode_selection_action(const nlohmann::json& arguments) {
  return core::decode_arguments<SelectionActionRequest>(arguments);
}

std::expected<SelectionActionRequest, core::ApiError> action_request_from_create_request(
    const SelectionCreateRequest& request) {
  std::string_view action;
  if (request.plan) {
    action = "create_plan";
  } else if (request.link_to) {
    action = "create_link";
  } else if (is_nonblank_comment(request.comment)) {
    action = "create_comment";
  } else {
    return std::unexpected(selected_action_error("Create a plan, comment or link on the selected text"));
  }
  json::Json arguments = json::to_value(request);
  if (action != "create_plan") {
    arguments.erase("plan");
    arguments.erase("plan_custom_action_text");
  }
  arguments["action"] = action;
  auto typed = decode_selection_action(arguments);
  if (!typed) return typed;
  // The typed request must also convert back, so that a blank comment never becomes a comment action.
  auto flat = create_request_from_action_request(*typed);
  if (!flat) return std::unexpected(std::move(flat).error());
  return typed;
}

std::expected<SelectionCreateRequest, core::ApiError> create_request_from_action_request(
    const SelectionActionRequest& request) {
  json::Json arguments = json::to_value(request);
  const bool comment_action = arguments["action"] == "create_comment";
  arguments.erase("action");
  auto flat = core::decode_arguments<SelectionCreateRequest>(std::move(arguments));
  if (!flat) return flat;
  if (comment_action && !is_nonblank_comment(flat->comment)) {
    return std::unexpected(selected_action_error("A selected comment requires nonempty text"));
  }
  return flat;
}

}  // namespace quillet::application_api_types
