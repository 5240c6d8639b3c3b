#include "application_api_types/processing/processing_input.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// One input read as a ProcessingInput: its canonical form, or the decoder's text and path.
struct InputCase {
  const char* input;
  const char* canonical;  // null when refused
  const char* error = "";
  const char* path = ".";
};

template <class T>
void expect_decoding_cases(std::initializer_list<InputCase> cases) {
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.input);
    auto decoded = json::decode_value<T>(*json::parse(c.input));
    if (c.canonical != nullptr) {
      ASSERT_TRUE(decoded.has_value()) << decoded.error().message << " at " << decoded.error().path;
      EXPECT_EQ(json::to_value(*decoded), *json::parse(c.canonical));
    } else {
      ASSERT_FALSE(decoded.has_value());
      EXPECT_EQ(decoded.error().message, c.error);
      EXPECT_EQ(decoded.error().path, c.path);
    }
  }
}

constexpr const char* kEmptyContext =
    R"({"currentDiagram":null,"diagramType":null,"history":null,"invalidSource":null,"validationError":null})";

TEST(ProcessingInput, ReadsEachKindAndWritesEveryField) {
  const std::string diagram_default =
      std::string(R"({"context":)") + kEmptyContext + R"(,"diagram_kind":"mermaid","kind":"diagram","text":"t"})";
  const std::string diagram_excalidraw =
      std::string(R"({"context":)") + kEmptyContext + R"(,"diagram_kind":"excalidraw","kind":"diagram","text":"t"})";
  expect_decoding_cases<ProcessingInput>({
      {R"({"kind":"text","text":"hello"})", R"({"kind":"text","text":"hello"})"},
      {R"({"kind":"text","text":""})", R"({"kind":"text","text":""})"},
      {R"({"kind":"memo","owner":{"memo_id":"m","expected_revision":"r"}})",
       R"({"kind":"memo","owner":{"expected_revision":"r","memo_id":"m"},"text_layer":"source"})"},
      {R"({"kind":"memo","owner":["m","r"],"text_layer":{"processed":null}})",
       R"({"kind":"memo","owner":{"expected_revision":"r","memo_id":"m"},"text_layer":"processed"})"},
      {R"({"kind":"diagram","text":"t","diagram_kind":"mermaid"})", diagram_default.c_str()},
      {R"({"kind":"diagram","text":"t","diagram_kind":{"excalidraw":null}})", diagram_excalidraw.c_str()},
      {R"(["diagram","t","mermaid"])", diagram_default.c_str()},
      {R"(["uploaded_audio","u-1","r-3"])", R"({"expected_revision":"r-3","kind":"uploaded_audio","upload_id":"u-1"})"},
      {R"({"kind":"captured_audio","capture_id":"c","expected_revision":"r"})",
       R"({"capture_id":"c","expected_revision":"r","kind":"captured_audio"})"},
      {R"({"kind":"retained_audio","processing_id":"p","expected_revision":"r"})",
       R"({"expected_revision":"r","kind":"retained_audio","processing_id":"p"})"},
      {R"({"kind":"retained_text","processing_id":"p","expected_revision":"r"})",
       R"({"expected_revision":"r","kind":"retained_text","processing_id":"p"})"},
      {R"({"kind":"editor_selection","source":{"target":{"memo_id":"m","editor_session_id":"e",
          "expected_draft_revision":"d","expected_revision":"r"},"expected_selection_revision":"s"}})",
       R"({"kind":"editor_selection","source":{"expected_selection_revision":"s","target":{"editor_session_id":"e",
          "expected_draft_revision":"d","expected_revision":"r","memo_id":"m","text_layer":"source"}}})"},
  });
}

TEST(ProcessingInput, RefusalsWithTheirTexts) {
  expect_decoding_cases<ProcessingInput>({
      {R"({"text":"hello"})", nullptr, "missing field `kind`"},
      {"[]", nullptr, "missing field `kind`"},
      {R"({"kind":"Text","text":"hello"})", nullptr,
       "unknown variant `Text`, expected one of `text`, `editor_selection`, `diagram`, `memo`, `uploaded_audio`, "
       "`captured_audio`, `retained_audio`, `retained_text`",
       "kind"},
      {R"({"kind":1})", nullptr, "invalid type: integer `1`, expected variant identifier", "kind"},
      // A faulty tag is reported before any fault of the payload, whatever the keys.
      {R"({"aaa":1,"kind":"nope"})", nullptr,
       "unknown variant `nope`, expected one of `text`, `editor_selection`, `diagram`, `memo`, `uploaded_audio`, "
       "`captured_audio`, `retained_audio`, `retained_text`",
       "kind"},
      {"true", nullptr, "invalid type: boolean `true`, expected internally tagged enum ProcessingInput"},
      {R"("text")", nullptr, R"(invalid type: string "text", expected internally tagged enum ProcessingInput)"},
      {R"({"kind":"text"})", nullptr, "missing field `text`"},
      {R"({"kind":"text","text":"a","memo_id":"m"})", nullptr, "unknown field `memo_id`, expected `text`"},
      {R"({"kind":"memo","owner":{"memo_id":"m","expected_revision":"r"},"text_layer":null})", nullptr,
       "invalid type: null, expected string or map"},
      {R"({"kind":"memo","owner":{"memo_id":"m"}})", nullptr, "missing field `expected_revision`"},
      {R"({"kind":"memo","owner":5})", nullptr, "invalid type: integer `5`, expected struct MemoPrecondition"},
      {R"({"kind":"memo","owner":["m","r","x"]})", nullptr, "invalid length 3, expected 2 elements in sequence"},
      {R"({"kind":"memo","owner":["m"]})", nullptr,
       "invalid length 1, expected struct MemoPrecondition with 2 elements"},
      {R"({"kind":"diagram","text":"t","diagram_kind":"mermaid","context":null})", nullptr,
       "invalid type: null, expected struct DiagramContext"},
      {R"({"kind":"diagram","text":"t","diagram_kind":{}})", nullptr,
       "invalid value: map, expected map with a single key"},
      {R"({"kind":"diagram","text":"t","diagram_kind":{"mermaid":1}})", nullptr,
       "invalid type: integer `1`, expected unit"},
      {R"({"kind":"diagram","text":"t","diagram_kind":"Mermaid"})", nullptr,
       "unknown variant `Mermaid`, expected `mermaid` or `excalidraw`"},
      {R"({"kind":"diagram","text":"t"})", nullptr, "missing field `diagram_kind`"},
      // Inside the buffered payload a context array too long is counted as a sequence.
      {R"({"kind":"diagram","text":"t","diagram_kind":"mermaid","context":[null,null,null,null,null,null]})", nullptr,
       "invalid length 6, expected 5 elements in sequence"},
      {R"({"kind":"diagram","text":"t","diagram_kind":"mermaid","context":{"diagram_type":"x"}})", nullptr,
       "unknown field `diagram_type`, expected one of `diagramType`, `currentDiagram`, `history`, `invalidSource`, "
       "`validationError`"},
      {R"({"kind":"diagram"})", nullptr, "missing field `text`"},
      {R"({"kind":"uploaded_audio","upload_id":"u","expected_revision":7})", nullptr,
       "invalid type: integer `7`, expected a string"},
      // Key order decides which of several faults is reported.
      {R"({"kind":"uploaded_audio","aaa":1,"upload_id":5})", nullptr,
       "unknown field `aaa`, expected `upload_id` or `expected_revision`"},
      {R"({"kind":"uploaded_audio","upload_id":5,"zzz":1})", nullptr,
       "invalid type: integer `5`, expected a string"},
      {R"({"kind":"text","text":"a","upload_id":"u"})", nullptr, "unknown field `upload_id`, expected `text`"},
      {R"(["text"])", nullptr, "invalid length 0, expected struct variant ProcessingInput::Text with 1 element"},
      {R"(["text","a","b"])", nullptr, "invalid length 2, expected 1 element in sequence"},
      {R"(["memo"])", nullptr, "invalid length 0, expected struct variant ProcessingInput::Memo with 2 elements"},
      {R"({"kind":"editor_selection","source":{"target":{"memo_id":"m","editor_session_id":"e",
          "expected_revision":"r"},"expected_selection_revision":"s"}})",
       nullptr, "missing field `expected_draft_revision`"},
  });
}

TEST(ProcessingInput, DiagramContextReading) {
  expect_decoding_cases<DiagramContext>({
      {"{}", kEmptyContext},
      {R"([null,null,null,null,null])", kEmptyContext},
      {R"({"history":[]})",
       R"({"currentDiagram":null,"diagramType":null,"history":[],"invalidSource":null,"validationError":null})"},
      {R"({"diagramType":"flow","history":[{"role":"anyone","text":"x"}]})",
       R"({"currentDiagram":null,"diagramType":"flow","history":[{"role":"anyone","text":"x"}],"invalidSource":null,
           "validationError":null})"},
      {R"({"diagram_type":"flowchart"})", nullptr,
       "unknown field `diagram_type`, expected one of `diagramType`, `currentDiagram`, `history`, `invalidSource`, "
       "`validationError`",
       "diagram_type"},
      {R"({"history":[{"text":"x"}]})", nullptr, "missing field `role`", "history[0]"},
      {R"({"history":{}})", nullptr, "invalid type: map, expected a sequence", "history"},
      {R"([null,null,null,null])", nullptr, "invalid length 4, expected struct DiagramContext with 5 elements"},
      {R"([null,null,null,null,null,null])", nullptr, "invalid length 6, expected fewer elements in array"},
  });
}

TEST(ProcessingInput, Schema) {
  const json::Json doc = root_contract<ProcessingInput>();
  ASSERT_EQ(doc["oneOf"].size(), 8u);
  for (const json::Json& arm : doc["oneOf"]) {
    SCOPED_TRACE(arm.dump());
    EXPECT_EQ(arm["additionalProperties"], false);
    EXPECT_EQ(arm["required"][0], "kind");
  }
  EXPECT_EQ(doc["oneOf"][2]["required"], json::Json::array({"kind", "text", "diagram_kind"}));
  EXPECT_EQ(doc["oneOf"][2]["properties"]["context"]["default"], *json::parse(kEmptyContext));
  EXPECT_EQ(doc["oneOf"][3]["required"], json::Json::array({"kind", "owner"}));
  EXPECT_EQ(doc["oneOf"][3]["properties"]["text_layer"],
            json::Json({{"$ref", "#/$defs/TextLayer"}, {"default", "source"}}));
  EXPECT_TRUE(doc["oneOf"][1].contains("description"));
  EXPECT_TRUE(doc["oneOf"][2].contains("description"));
  EXPECT_FALSE(doc["oneOf"][0].contains("description"));
  EXPECT_EQ(doc["$defs"]["DiagramContext"],
            *json::parse(R"({"type":"object","additionalProperties":false,"properties":{
                "diagramType":{"type":["string","null"]},"currentDiagram":{"type":["string","null"]},
                "history":{"type":["array","null"],"items":{"$ref":"#/$defs/DiagramTurn"}},
                "invalidSource":{"type":["string","null"]},"validationError":{"type":["string","null"]}}})"));
  EXPECT_EQ(doc["$defs"]["EditorSelectionTarget"]["required"],
            json::Json::array({"target", "expected_selection_revision"}));
  EXPECT_EQ(doc["$defs"]["DiagramOutputKind"], json::Json({{"type", "string"}, {"enum", {"mermaid", "excalidraw"}}}));
  for (const char* name : {"MemoPrecondition", "EditorMutationTarget", "TextLayer", "DiagramTurn"}) {
    EXPECT_TRUE(doc["$defs"].contains(name)) << name;
  }
  EXPECT_EQ(doc["$defs"].size(), 7u);
}

TEST(ProcessingInput, RoundTrips) {
  test_support::expect_round_trip(ProcessingInput{DiagramProcessingInput{
      "t", DiagramOutputKind::Excalidraw, DiagramContext{"a", "b", std::vector<DiagramTurn>{{"r", "x"}}, "c", "d"}}});
  test_support::expect_round_trip(ProcessingInput{RetainedTextProcessingInput{"p", "r"}});
  // Read from its array form rather than built from nested temporaries, whose strings GCC 12 at -O3 misreads as
  // uninitialised.
  const auto selection = json::decode_text<ProcessingInput>(
      R"(["editor_selection",{"target":["m","processed","e","d","r"],"expected_selection_revision":"s"}])");
  ASSERT_TRUE(selection.has_value()) << selection.error().message;
  const auto& source = std::get<EditorSelectionProcessingInput>(*selection).source;
  EXPECT_EQ(source.target.expected_revision, "r");
  EXPECT_EQ(source.expected_selection_revision, "s");
  test_support::expect_round_trip(*selection);
}

}  // namespace
}  // namespace quillet::application_api_types
