// Test support for the Shared-folder rules: an import store (documents/import/import_fixture.h) with a registry of
// three folders A, B and C at the locations "/a", "/b" and "/c", and helpers for assignments and library notes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/codec/checksum_encoding.h"
#include "documents/import/import_fixture.h"
#include "documents/shared_folders/assignments.h"
#include "documents/shared_folders/placement.h"
#include "documents/shared_folders/registry.h"

namespace quillet::sync::test_support {

inline constexpr const char* kFolderA = "aaaaaaaa-0000-4000-8000-000000000001";
inline constexpr const char* kFolderB = "bbbbbbbb-0000-4000-8000-000000000002";
inline constexpr const char* kFolderC = "cccccccc-0000-4000-8000-000000000003";

struct RegistryShape {
  bool a_local = false;
  bool link_a_b = false;
  bool b_connected = true;
  std::map<std::string, std::vector<std::string>> excluded = {};
};

class SharedFolderStore : public ::testing::Test {
 protected:
  void save_registry(const RegistryShape& shape) {
    documents::Registry registry;
    registry.folders = {
        {.id = kFolderA, .name = "A", .location = "/a", .connected = true, .paused = true, .sync_local = shape.a_local,
         .checkpoint_namespace = "ns-a"},
        {.id = kFolderB, .name = "B", .location = "/b", .connected = shape.b_connected, .paused = false,
         .sync_local = false, .checkpoint_namespace = "ns-b"},
        {.id = kFolderC, .name = "C", .location = "/c", .connected = true, .paused = false, .sync_local = false,
         .checkpoint_namespace = "ns-c"},
    };
    if (shape.link_a_b) registry.links.push_back({kFolderA, kFolderB});
    registry.excluded_paths = shape.excluded;
    auto saved = store_.with([&](core::Connection& c) { return documents::save_shared_folder_registry(c, registry); });
    ASSERT_TRUE(saved.has_value()) << saved.error().full_text();
  }
  void assign(const std::string& path, const std::vector<std::string>& folders) {
    auto done = store_.with([&](core::Connection& c) {
      return documents::assign_document_shared_folders(c, path, {folders.begin(), folders.end()});
    });
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
  }
  std::set<std::string> folders_of(const std::string& path) {
    return *store_.with([&](core::Connection& c) { return documents::document_shared_folder_ids(c, path); });
  }
  // A note in the library with `metadata` (and an empty "memo").
  documents::Document put_note(const std::string& id, nlohmann::json metadata) {
    metadata["memo"] = nlohmann::json::object();
    documents::Document note = *documents::make_checksummed_document("note", id, std::move(metadata), "text");
    store_.place("library", note);
    return note;
  }

  documents::test_support::ImportStore store_;
};

}  // namespace quillet::sync::test_support
