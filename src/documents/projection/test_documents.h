// Test support: documents built field by field, without validation, for the pure views and change tests.
#pragma once

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "documents/codec/document.h"

namespace quillet::documents::test_support {

inline Document test_document(std::string kind, nlohmann::json metadata, std::string body = "",
                              std::string id = "x") {
  Document d;
  d.kind = std::move(kind);
  d.id = std::move(id);
  d.metadata = std::move(metadata);
  d.body = std::move(body);
  return d;
}

}  // namespace quillet::documents::test_support
