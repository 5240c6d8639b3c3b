#include "application_api_types/jobs/agent_requests.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kAgentRequestsModule = "jobs";
}

const json::RecordSpec& describe(const MemoRunTarget*) {
  using T = MemoRunTarget;
  static const auto spec = json::record<T>("MemoRunTarget", json::closed)
                               .api_module(kAgentRequestsModule)
                               .field<&T::memo_id>("memo_id")
                               .field<&T::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlanRunTarget*) {
  using T = PlanRunTarget;
  static const auto spec = json::record<T>("PlanRunTarget", json::closed)
                               .api_module(kAgentRequestsModule)
                               .field<&T::memo_id>("memo_id")
                               .field<&T::expected_revision>("expected_revision")
                               .field<&T::plan_id>("plan_id")
                               .field<&T::expected_plan_revision>("expected_plan_revision")
                               .field<&T::instance_date>("instance_date")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const AgentRunTarget*) {
  static const auto spec = json::tagged<AgentRunTarget>("AgentRunTarget", "kind", json::closed,
                                                        {json::alternative<MemoRunTarget>("memo", "Memo"),
                                                         json::alternative<PlanRunTarget>("plan", "Plan")})
                               .api_module(kAgentRequestsModule);
  return spec;
}

const json::RecordSpec& describe(const AgentRunRequest*) {
  using R = AgentRunRequest;
  static const auto spec =
      json::record<R>("AgentRunRequest", json::closed)
          .api_module(kAgentRequestsModule)
          .field<&R::instruction>("instruction",
                                  json::doc("Self-contained work for the child: needed source identities/text and its\n"
                                            "concrete result. The child has no caller conversation or variables.\n"
                                            "Keep control, waiting for this child, reading its answer and deleting its\n"
                                            "report in the caller; do not put that lifecycle into this instruction."))
          .field<&R::target>("target")
          .field<&R::start_paused>(
              "start_paused", json::defaulted, json::omit_false, json::no_schema_default,
              json::doc("Queue without executing until resumed. Use when queued settings or\n"
                        "controls must be applied before a short instruction can finish. Defaults to false."))
          .field<&R::idempotency_key>("idempotency_key")
          .build();
  return spec;
}

const json::RecordSpec& describe(const AgentCorrectionRequest*) {
  using R = AgentCorrectionRequest;
  static const auto spec = json::record<R>("AgentCorrectionRequest", json::closed)
                               .api_module(kAgentRequestsModule)
                               .field<&R::report_id>("report_id")
                               .field<&R::expected_revision>("expected_revision")
                               .field<&R::instruction>("instruction")
                               .field<&R::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
