#include "documents/import/fingerprint.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "documents/projection/test_documents.h"

namespace quillet::documents {
namespace {

Document fingerprinted(std::string kind, std::string id, nlohmann::json metadata, std::string body = "") {
  return test_support::test_document(std::move(kind), std::move(metadata), std::move(body), std::move(id));
}

TEST(DocumentFingerprint, HashesTheSixPartsInReviewForm) {
  const Document tag = fingerprinted("label", "t1", {{"kind", "tag"}, {"name", "x"}});
  // The review form adds "memo": null; the sixth element is the absent notifications.
  EXPECT_EQ(*document_fingerprint(tag),
            core::sha256_hex(R"([1,"label","t1","",{"kind":"tag","memo":null,"name":"x"},null])"));
  EXPECT_EQ(*document_fingerprint(tag), "228b1e69bc76b27666242ae24137161e7dac932674cefcf8467182368e8bc87f");

  const Document noted =
      fingerprinted("note", "n", {{"notifications", {{{"at", 1}}}}, {"memo", {{"source_text", "b"}}}}, "b");
  EXPECT_EQ(*document_fingerprint(noted),
            core::sha256_hex(R"([1,"note","n","b",{"memo":{"source_text":null}},[{"at":1}]])"));
}

TEST(DocumentFingerprint, FollowsTheContentNotTheStoredChecksum) {
  const Document base = fingerprinted("note", "n1", {{"memo", {{"title", "T"}}}, {"tags", {"a"}}}, "body");
  Document other_checksum = base;
  other_checksum.checksum = std::string(64, 'f');
  EXPECT_EQ(*document_fingerprint(base), *document_fingerprint(other_checksum));

  struct Case {
    const char* name;
    void (*change)(Document&);
  };
  const Case changes[] = {
      {"body", [](Document& d) { d.body = "bodY"; }},
      {"kind", [](Document& d) { d.kind = "run"; }},
      {"id", [](Document& d) { d.id = "n2"; }},
      {"metadata member", [](Document& d) { d.metadata["tags"] = {"b"}; }},
      {"notifications", [](Document& d) { d.metadata["notifications"] = nlohmann::json::array(); }},
  };
  for (const Case& c : changes) {
    SCOPED_TRACE(c.name);
    Document changed = base;
    c.change(changed);
    EXPECT_NE(*document_fingerprint(changed), *document_fingerprint(base));
  }
  Document edited_later = base;
  edited_later.metadata["memo"]["last_edited_at"] = "2025-01-01T00:00:00+00:00";
  EXPECT_EQ(*document_fingerprint(edited_later), *document_fingerprint(base)) << "left out of the review form";
}

TEST(DocumentFingerprint, FailsOnTextThatIsNotUtf8) {
  EXPECT_EQ(document_fingerprint(fingerprinted("label", "t", nlohmann::json::object(), "\xFF")).error().message(),
            "Document is not UTF-8");
}

}  // namespace
}  // namespace quillet::documents
