#include "application_api_types/core_types/memo_writes.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const CreateRequest*) {
  using C = CreateRequest;
  static const auto spec =
      json::record<C>("CreateRequest", json::closed)
          .api_module("")
          .field<&C::markdown>("markdown")
          .field<&C::title>("title")
          .field<&C::parent_folder_id>("parent_folder_id")
          .field<&C::shared_folder_ids>(
              "shared_folder_ids", json::defaulted, json::no_schema_default, json::omit_none,
              json::doc("Omit for the configured default, [] for this device only. Drafts retain\nthis intention "
                        "until Save without publishing provisional content."))
          .field<&C::tag_ids>("tag_ids", json::defaulted)
          .field<&C::category_ids>("category_ids", json::defaulted)
          .field<&C::plan>("plan", json::defaulted, json::no_schema_default, json::omit_none,
                           json::doc("Optional whole-memo plan, committed with the saved memo. Drafts reject plans."))
          .field<&C::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const UpdateRequest*) {
  using U = UpdateRequest;
  static const auto spec =
      json::record<U>("UpdateRequest", json::closed)
          .api_module("")
          .field<&U::memo_id>("memo_id")
          .field<&U::expected_revision>("expected_revision")
          .field<&U::idempotency_key>("idempotency_key")
          .field<&U::title>("title")
          .field<&U::tag_ids>("tag_ids")
          .field<&U::category_ids>("category_ids")
          .field<&U::document>("document", json::defaulted, json::no_schema_default)
          .field<&U::custom_action_text>("custom_action_text", json::defaulted, json::no_schema_default,
                                         json::doc("Missing/null keeps the instruction; an empty string clears it."))
          .field<&U::plan_change>("plan_change", json::defaulted, json::no_schema_default,
                                  json::doc("One explicit schedule change in the same transaction as the memo save."))
          .field<&U::parent_folder_id>("parent_folder_id", json::defaulted)
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
