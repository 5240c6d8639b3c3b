// What both steps of a conflict resolution share, for every kind of review: reading the decisions of
// conflicts.preview_resolution (and of conflicts.resolve), writing the preview with its impacts and observations,
// and the preview token that binds the caller, the decisions, the impacts and the observed revisions.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "application_api_types/conflicts/conflicts.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::application_api {

// The arguments of conflicts.preview_resolution; a refusal is INVALID_ARGUMENT "Arguments do not match the
// operation schema" with the decoder's text and the path of the failing value ("." for the whole arguments).
std::expected<application_api_types::ConflictPreviewRequest, core::ApiError> decode_conflict_preview_request(
    const nlohmann::json& arguments);

// One decision found at `path` inside the arguments; the error's path is prefixed with it.
core::json::Decoded<application_api_types::ConflictDecision> decode_conflict_decision(const nlohmann::json& value,
                                                                                      std::string_view path);
// An array of decisions, each read at `path` followed by its position ("related[1]").
core::json::Decoded<std::vector<application_api_types::ConflictDecision>> decode_conflict_decisions(
    const nlohmann::json& value, std::string_view path);
core::json::Decoded<application_api_types::ConflictChoice> decode_conflict_choice(const nlohmann::json& value);

// "local", "remote", "both", "later", "delete" or "merge" as a JSON string.
nlohmann::json conflict_choice_kind_name(application_api_types::ConflictChoiceKind kind);

// The decision as a JSON object; absent optional fields are null.
nlohmann::json serialize_conflict_decision(const application_api_types::ConflictDecision& decision);
// {"decision": ..., "related": [...]}.
nlohmann::json serialize_conflict_decision_pair(const application_api_types::ConflictDecision& decision,
                                                const std::vector<application_api_types::ConflictDecision>& related);
nlohmann::json serialize_conflict_impacts(const std::vector<application_api_types::ConflictImpact>& impacts);
nlohmann::json serialize_conflict_observations(
    const std::vector<application_api_types::ConflictObservation>& observations);
// Stores "owner" with the owner's JSON object into `object`.
void put_conflict_owner(nlohmann::json& object, const application_api_types::ConflictOwner& owner);
nlohmann::json serialize_conflict_preview(application_api_types::ConflictPreview preview);

// "resolution:" + sha256_hex of the compact JSON [client_id, decision pair, impacts, observations].
std::string conflict_preview_token(std::string_view client_id,
                                   const application_api_types::ConflictDecision& decision,
                                   const std::vector<application_api_types::ConflictDecision>& related,
                                   const std::vector<application_api_types::ConflictImpact>& impacts,
                                   const std::vector<application_api_types::ConflictObservation>& observations);

}  // namespace quillet::application_api
