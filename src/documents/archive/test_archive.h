// Test support for the archive areas: documents written as the store writes them, at any store path.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/codec/checksum_encoding.h"
#include "documents/codec/document.h"

namespace quillet::documents::test_support {

// A note with its checksum; `title` goes to "memo"."title".
inline Document archive_note(const std::string& id, const std::string& body, const std::string& title = "",
                             nlohmann::json metadata = nlohmann::json::object()) {
  if (!title.empty()) metadata["memo"]["title"] = title;
  auto made = make_checksummed_document("note", id, std::move(metadata), body);
  EXPECT_TRUE(made.has_value()) << made.error().full_text();
  return *made;
}

inline Document archive_document(const std::string& kind, const std::string& id,
                                 nlohmann::json metadata = nlohmann::json::object()) {
  auto made = make_checksummed_document(kind, id, std::move(metadata), "");
  EXPECT_TRUE(made.has_value()) << made.error().full_text();
  return *made;
}

// Writes the document's file text (with its checksum) at `root`/`relative`, creating the folders.
inline void write_archive_document(const std::filesystem::path& root, const std::string& relative,
                                   const Document& document) {
  const std::filesystem::path path = root / relative;
  std::filesystem::create_directories(path.parent_path());
  auto text = encode_document(document, true);
  ASSERT_TRUE(text.has_value()) << text.error().full_text();
  std::ofstream(path, std::ios::binary) << *text;
}

inline void write_archive_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_archive_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace quillet::documents::test_support
