#include "application_api_types/selections/comment_requests.h"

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

}  // namespace quillet::application_api_types
