// The contracts of the built-in Help operations, help.search and help.read, and their catalogue builder.
// Every record is closed and written with every field (an absent optional value as null).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application_api_types/operation_descriptor.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct HelpSearchRequest {
  std::optional<std::string> query;  // task words, an exact section id or a topic; empty browses
  std::optional<std::string> topic;
  core::json::Size limit = 5;
  std::optional<std::string> cursor;
  bool operator==(const HelpSearchRequest&) const = default;
};
const core::json::RecordSpec& describe(const HelpSearchRequest*);

struct HelpSectionSummary {
  std::string section_id;
  std::string topic_id;
  std::string topic_title;
  std::string heading;
  std::string topic_path;
  std::string reference;  // the "[[help:...]]" citation of the section
  std::string revision;
  bool operator==(const HelpSectionSummary&) const = default;
};
const core::json::RecordSpec& describe(const HelpSectionSummary*);

struct HelpSearchHit {
  HelpSectionSummary section;
  std::string excerpt;
  bool operator==(const HelpSearchHit&) const = default;
};
const core::json::RecordSpec& describe(const HelpSearchHit*);

struct HelpSearchPage {
  std::string revision;
  std::vector<HelpSearchHit> items;
  std::optional<std::string> next_cursor;
  bool operator==(const HelpSearchPage&) const = default;
};
const core::json::RecordSpec& describe(const HelpSearchPage*);

struct HelpReadRequest {
  std::string section_id;
  std::optional<std::string> expected_revision;  // required by the handler when offset is above 0
  core::json::Size offset = 0;                   // UTF-8 bytes
  std::optional<core::json::Size> length;        // null reads 2048
  bool operator==(const HelpReadRequest&) const = default;
};
const core::json::RecordSpec& describe(const HelpReadRequest*);

struct HelpIllustration {
  std::string src;
  std::string alt;
  std::string caption;
  bool operator==(const HelpIllustration&) const = default;
};
const core::json::RecordSpec& describe(const HelpIllustration*);

struct HelpReadResult {
  HelpSectionSummary section;
  std::string markdown;
  core::json::Size offset;
  core::json::Size byte_count;  // of the whole section
  bool complete = false;
  std::optional<core::json::Size> next_offset;
  std::vector<std::string> related_topics;
  std::vector<HelpIllustration> illustrations;  // only with the range that starts at 0
  bool operator==(const HelpReadResult&) const = default;
};
const core::json::RecordSpec& describe(const HelpReadResult*);

// The descriptors of help.search and help.read, in this order.
std::vector<OperationDescriptor> build_help_operations();

}  // namespace quillet::application_api_types
