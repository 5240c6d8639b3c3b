// The registration point of the catalogue: the contracts it can publish and the builders of whole domains. A
// request or result type declared on the codec joins with one line here; an operation of the catalogue's own
// table is catalogued once both of its contracts are registered.
#include <algorithm>

#include "application_api_types/capabilities.h"
#include "application_api_types/catalogue.h"
#include "application_api_types/contract.h"
#include "application_api_types/discovery/tool_search.h"
#include "application_api_types/exports/export_jobs.h"
#include "application_api_types/help/help_contracts.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/outputs/output_operations.h"
#include "application_api_types/outputs/output_records.h"
#include "application_api_types/outputs/write_result.h"
#include "application_api_types/queue/queue_operations.h"
#include "application_api_types/queue/queue_records.h"
#include "application_api_types/resources/resource_operations.h"
#include "application_api_types/self_description.h"

namespace quillet::application_api_types {

std::span<const Contract> registered_contracts() {
  static const std::vector<Contract> contracts = [] {
    std::vector<Contract> all = {
        request_contract<Empty>(),
        Contract{"SchemaRequest", &schema_request_contract, &normalise_schema_request},
        Contract{"SchemaResponse", &schema_response_contract, nullptr},
        request_contract<OperationRequest>(),
        request_contract<OperationKeyRequest>(),
        result_contract<AppConnectionIdentity>(),
        result_contract<AppCapabilities>(),
        request_contract<ToolSearchRequest>(),
        result_contract<ToolSearchPage>(),
        result_contract<ToolDomains>(),
        request_contract<HelpSearchRequest>(),
        result_contract<HelpSearchPage>(),
        request_contract<HelpReadRequest>(),
        result_contract<HelpReadResult>(),
        request_contract<MemoQueryRequest>(),
        request_contract<MemoCountRequest>(),
        request_contract<QueuePageRequest>(),
        request_contract<QueueTaskRequest>(),
        request_contract<QueueMutationRequest>(),
        request_contract<QueuePinRequest>(),
        request_contract<QueueRunNowRequest>(),
        result_contract<QueuePage>(),
        result_contract<QueueTaskSnapshot>(),
        result_contract<QueueControlResult>(),
        request_contract<ModelSlotsAddRequest>(),
        request_contract<ModelSlotsRemoveRequest>(),
        result_contract<ModelResourcesPage>(),
        result_contract<ModelResourceAcceptance>(),
        result_contract<ModelResourceOperation>(),
        request_contract<OutputListRequest>(),
        request_contract<OutputRequest>(),
        request_contract<OutputTextReadRequest>(),
        request_contract<OutputApplyRequest>(),
        result_contract<OutputPage>(),
        result_contract<OutputSnapshot>(),
        result_contract<ProcessingTextReadResult>(),
        result_contract<MutationResult>(),
        result_contract<ExportJobPage>(),
    };
    std::sort(all.begin(), all.end(), [](const Contract& a, const Contract& b) { return a.name < b.name; });
    return all;
  }();
  return contracts;
}

std::span<const DomainBuilder> domain_builders() {
  static constexpr DomainBuilder kBuilders[] = {
      &build_help_operations,
      &build_queue_operations,
      &build_resource_operations,
      &build_output_operations,
  };
  return kBuilders;
}

}  // namespace quillet::application_api_types
