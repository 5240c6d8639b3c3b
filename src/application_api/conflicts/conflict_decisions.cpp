#include "application_api/conflicts/conflict_decisions.h"

#include <nlohmann/json.hpp>

#include "core/api_args.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::application_api {

using application_api_types::ConflictChoice;
using application_api_types::ConflictChoiceKind;
using application_api_types::ConflictDecision;
using application_api_types::ConflictImpact;
using application_api_types::ConflictObservation;
using application_api_types::ConflictOwner;
using application_api_types::ConflictPreview;
using application_api_types::ConflictPreviewRequest;

namespace {

// `inner` (a path relative to the value) placed below `outer`.
std::string nested_decode_path(std::string_view outer, std::string_view inner) {
  if (inner == "." || inner.empty()) return std::string(outer);
  if (outer == "." || outer.empty()) return std::string(inner);
  if (inner.starts_with("[")) return core::concat({outer, inner});
  return core::concat({outer, ".", inner});
}

}  // namespace

std::expected<ConflictPreviewRequest, core::ApiError> decode_conflict_preview_request(const nlohmann::json& arguments) {
  return core::decode_arguments<ConflictPreviewRequest>(arguments);
}

core::json::Decoded<ConflictDecision> decode_conflict_decision(const nlohmann::json& value, std::string_view path) {
  auto decoded = core::json::decode_value<ConflictDecision>(value);
  if (!decoded) {
    core::json::DecodeError error = std::move(decoded).error();
    error.path = nested_decode_path(path, error.path);
    return std::unexpected(std::move(error));
  }
  return decoded;
}

core::json::Decoded<std::vector<ConflictDecision>> decode_conflict_decisions(const nlohmann::json& value,
                                                                             std::string_view path) {
  auto decoded = core::json::decode_value<std::vector<ConflictDecision>>(value);
  if (!decoded) {
    core::json::DecodeError error = std::move(decoded).error();
    error.path = nested_decode_path(path, error.path);
    return std::unexpected(std::move(error));
  }
  return decoded;
}

core::json::Decoded<ConflictChoice> decode_conflict_choice(const nlohmann::json& value) {
  return core::json::decode_value<ConflictChoice>(value);
}

nlohmann::json conflict_choice_kind_name(ConflictChoiceKind kind) { return core::json::to_value(kind); }

nlohmann::json serialize_conflict_decision(const ConflictDecision& decision) { return core::json::to_value(decision); }

nlohmann::json serialize_conflict_decision_pair(const ConflictDecision& decision,
                                                const std::vector<ConflictDecision>& related) {
  nlohmann::json pair = nlohmann::json::object();
  pair["decision"] = serialize_conflict_decision(decision);
  nlohmann::json list = nlohmann::json::array();
  for (const ConflictDecision& d : related) list.push_back(serialize_conflict_decision(d));
  pair["related"] = std::move(list);
  return pair;
}

void put_conflict_owner(nlohmann::json& object, const ConflictOwner& owner) {
  object["owner"] = core::json::to_value(owner);
}

nlohmann::json serialize_conflict_impacts(const std::vector<ConflictImpact>& impacts) {
  nlohmann::json list = nlohmann::json::array();
  for (const ConflictImpact& impact : impacts) {
    nlohmann::json object = core::json::to_value(impact);
    put_conflict_owner(object, impact.owner);
    list.push_back(std::move(object));
  }
  return list;
}

nlohmann::json serialize_conflict_observations(const std::vector<ConflictObservation>& observations) {
  return core::json::to_value(observations);
}

nlohmann::json serialize_conflict_preview(ConflictPreview preview) {
  nlohmann::json object = nlohmann::json::object();
  object["preview_token"] = std::move(preview.preview_token);
  object["impacts"] = serialize_conflict_impacts(preview.impacts);
  object["observed_conflicts"] = serialize_conflict_observations(preview.observed_conflicts);
  return object;
}

std::string conflict_preview_token(std::string_view client_id, const ConflictDecision& decision,
                                   const std::vector<ConflictDecision>& related,
                                   const std::vector<ConflictImpact>& impacts,
                                   const std::vector<ConflictObservation>& observations) {
  const nlohmann::json bound = nlohmann::json::array({std::string(client_id),
                                                      serialize_conflict_decision_pair(decision, related),
                                                      serialize_conflict_impacts(impacts),
                                                      serialize_conflict_observations(observations)});
  return core::concat({"resolution:", core::sha256_hex(core::json::write_compact(bound))});
}

}  // namespace quillet::application_api
