// The application operations a text names, by dotted id or by tool name, found lazily one at a time; each is
// given as its tool name, the form in which the run's step records name the operations they called.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "application_api_types/operation_descriptor.h"

namespace quillet::agent_task::interp {

// Operations by tool name and by id over one catalogue sorted by id (which must outlive the index).
class OperationIndex {
 public:
  explicit OperationIndex(std::span<const application_api_types::OperationDescriptor> sorted_by_id);
  // The process catalogue's index, built on first use; concurrent first callers wait for it.
  static const OperationIndex& process();

  const application_api_types::OperationDescriptor* by_tool_name(std::string_view tool_name) const;
  const application_api_types::OperationDescriptor* by_id(std::string_view id) const;

 private:
  std::span<const application_api_types::OperationDescriptor> sorted_;
  std::map<std::string_view, const application_api_types::OperationDescriptor*, std::less<>> by_tool_name_;
};

// Splits the text into pieces of Unicode letters and digits, "_" and "." (every other character separates), trims
// the dots at both ends of a piece and yields the tool name of each piece that is exactly a tool name or an
// operation id. Borrows the text and the index.
class OperationMentions {
 public:
  explicit OperationMentions(std::string_view text, const OperationIndex& index = OperationIndex::process());
  // The next operation mentioned, as a view of the index's text; none from the first time the text runs out.
  std::optional<std::string_view> next_mentioned_operation();

 private:
  std::string_view text_;
  const OperationIndex& index_;
  std::size_t position_ = 0;
  bool finished_ = false;
};

}  // namespace quillet::agent_task::interp
