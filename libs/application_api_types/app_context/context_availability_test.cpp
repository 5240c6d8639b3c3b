#include "application_api_types/app_context/context_availability.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::application_api_types {
namespace {

TEST(ContextAvailability, OnlyAnObservationOfNoDocumentAtAllGivesTheFact) {
  const std::string view =
      R"({"scope_id":"s","view_id":"v","label":"Main","revision":"r","screen":"document"})";
  struct Case {
    const char* name;
    std::string observed;
    bool gives_fact;
  };
  const Case cases[] = {
      {"no document, no candidates", R"({"state":"no_document","candidates":[]})", true},
      {"the same with a null scope", R"({"state":"no_document","scope":null,"candidates":[]})", true},
      {"unavailable", R"({"state":"unavailable","candidates":[]})", false},
      {"available", R"({"state":"available","candidates":[]})", false},
      {"no document but one candidate view", R"({"state":"no_document","candidates":[)" + view + "]}", false},
      {"an extra key does not decode", R"({"state":"no_document","candidates":[],"extra":1})", false},
      {"without a state it does not decode", R"({"candidates":[]})", false},
      {"not an object", R"("no_document")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto observed = core::json::parse(c.observed);
    ASSERT_TRUE(observed.has_value());
    const nlohmann::json before = *observed;
    const auto fact = context_availability_from_app_context(*observed);
    EXPECT_EQ(*observed, before);  // the caller's value is only read
    ASSERT_EQ(fact.has_value(), c.gives_fact);
    if (fact) {
      EXPECT_EQ(core::json::write_compact(*fact),
                R"({"current_document_present":false,"document_selection_query_available":false,)"
                R"("selection_empty":"not_measured"})");
    }
  }
}

}  // namespace
}  // namespace quillet::application_api_types
