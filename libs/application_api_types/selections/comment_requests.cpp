#include "application_api_types/selections/comment_requests.h"

#include <nlohmann/json.hpp>

#include "core/json/codec_io.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {

constexpr std::string_view kCommentRequestsModule = "selections";

// The five members every comment request starts with, in this order.
template <class R>
json::RecordBuilder<R>& comment_address(json::RecordBuilder<R>& builder) {
  return builder.api_module(kCommentRequestsModule)
      .template field<&R::memo_id>("memo_id")
      .template field<&R::selection_id>("selection_id")
      .template field<&R::text_layer>("text_layer", json::defaulted)
      .template field<&R::expected_revision>("expected_revision")
      .template field<&R::idempotency_key>("idempotency_key");
}

}  // namespace

const json::RecordSpec& describe(const CommentAddRequest*) {
  using R = CommentAddRequest;
  static const auto spec = [] {
    auto builder = json::record<R>("CommentAddRequest", json::closed);
    return comment_address(builder)
        .template field<&R::comment>("comment", json::min_length(1))
        .template field<&R::document>("document", json::defaulted, json::omit_none, json::no_schema_default)
        .build();
  }();
  return spec;
}

const json::RecordSpec& describe(const CommentSetRequest*) {
  using R = CommentSetRequest;
  static const auto spec = [] {
    auto builder = json::record<R>("CommentSetRequest", json::closed);
    return comment_address(builder)
        .template field<&R::comment>("comment")
        .template field<&R::message_id>(
            "message_id", json::defaulted, json::omit_none, json::no_schema_default,
            json::doc("Required for a discussion with multiple messages. Omission only addresses\nthe sole existing "
                      "message (legacy callers), never the whole discussion."))
        .template field<&R::document>("document", json::defaulted, json::omit_none, json::no_schema_default)
        .build();
  }();
  return spec;
}

const json::RecordSpec& describe(const CommentRemoveRequest*) {
  using R = CommentRemoveRequest;
  static const auto spec = [] {
    auto builder = json::record<R>("CommentRemoveRequest", json::closed);
    return comment_address(builder)
        .template field<&R::message_id>("message_id", json::defaulted, json::omit_none, json::no_schema_default)
        .template field<&R::document>("document", json::defaulted, json::omit_none, json::no_schema_default)
        .build();
  }();
  return spec;
}

const json::AdjacentSpec& describe(const NativeCommentRequest*) {
  static const auto spec =
      json::adjacent<NativeCommentRequest>("NativeCommentRequest", "operation", "request",
                                           {json::data_alternative<SelectionActionRequest>("selections.create_action"),
                                            json::data_alternative<CommentAddRequest>("comments.add"),
                                            json::data_alternative<CommentSetRequest>("comments.set"),
                                            json::data_alternative<CommentRemoveRequest>("comments.remove")})
          .api_module(kCommentRequestsModule);
  return spec;
}

nlohmann::json request_value(const NativeCommentRequest& request) {
  json::Json envelope = json::to_value(request);
  if (!envelope.is_object() || !envelope.contains("request")) return nullptr;
  return std::move(envelope["request"]);
}

}  // namespace quillet::application_api_types
