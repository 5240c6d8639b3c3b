// The process-wide operation catalogue: every operation's descriptor, sorted by id in byte order, built once on
// first use and then read by every thread without locks.
//
// The catalogue builds the operations of its core block itself, from a table of constants whose request and
// result contracts are looked up by schema name among the contracts the library registers
// (registered_contracts()); an operation whose contracts are not all registered stays out of the catalogue and
// is listed by unjoined_operations(). Whole domains contribute through their builders (domain_builders()), each
// called once, in a fixed order. The finished list is checked: ids, tool names and command-line forms unique,
// every write and execute operation with recorded preconditions; a defect stops the program with its text.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application_api_types/operation_descriptor.h"

namespace quillet::application_api_types {

// The contracts the catalogue can publish, sorted by schema name (registered_contracts.cpp).
std::span<const Contract> registered_contracts();
const Contract* find_contract(std::string_view name);

// A builder of the descriptors of one domain.
using DomainBuilder = std::vector<OperationDescriptor> (*)();
std::span<const DomainBuilder> domain_builders();

// One operation the catalogue builds itself: its constants and the schema names of its contracts.
struct OwnOperation {
  OperationSpec spec;
  std::string_view input;
  std::string_view output;
};
// The catalogue's own table: the core block, the two discovery operations, and the import, request context,
// analysis, stored result, semantic search and editor write operations. The two editor reads are built by the
// editor module (build_editor_read_operation) with the catalogue's ids, descriptions and targets.
std::vector<OwnOperation> own_operations();

// An operation of the catalogue's own table that is left out because a contract it names is not registered.
struct UnjoinedOperation {
  std::string_view id;
  std::vector<std::string_view> missing_contracts;
};
std::vector<UnjoinedOperation> unjoined_operations();

// Builds the whole catalogue afresh: the catalogue's own operations, every domain builder and the editor reads,
// sorted by id.
// Stops the program when the result has a defect.
std::vector<OperationDescriptor> build_app_capabilities();

// Sorts descriptors by id (stable, byte order) in place.
void sort_by_id(std::vector<OperationDescriptor>& descriptors);
// The first defect of a sorted list: a repeated id, tool name or command-line form, or a write or execute
// operation without recorded preconditions; none when it has none.
std::optional<std::string> catalogue_defect(const std::vector<OperationDescriptor>& sorted);

// The process-wide catalogue; the first caller builds it, callers at the same time wait for that build.
const std::vector<OperationDescriptor>& operation_catalogue();

// The descriptor with exactly this id (bytes compared, no folding or trimming), by binary search over the
// catalogue; null when there is none.
const OperationDescriptor* search_operation_table(std::string_view operation_id);
// The same search over any sorted list.
const OperationDescriptor* search_sorted_descriptors(std::span<const OperationDescriptor> sorted,
                                                     std::string_view operation_id);

// Operations by tool name (the id with "." replaced by "_"), keys compared byte by byte; where two descriptors
// carry one tool name, the later one in list order stays.
using ToolNameIndex = std::map<std::string, OperationDescriptor, std::less<>>;
ToolNameIndex index_by_tool_name(std::vector<OperationDescriptor> descriptors);

// The descriptor whose tool name equals `tool_name` exactly, from a process-wide index built once from a copy of
// the catalogue; null when there is none. The reference stays valid for the process. No allocation after the
// first call.
const OperationDescriptor* find_operation_descriptor(std::string_view tool_name);

// A deep copy of the whole catalogue, in its order, owned by the caller.
std::vector<OperationDescriptor> copy_operation_catalogue();

}  // namespace quillet::application_api_types
