#include "core/json/codec.h"

#include <set>
#include <string>
#include <variant>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/test_support/codec_check.h"

namespace quillet::core::json::codec_test_types {

enum class TextLayer { Source, Processed };
const UnitEnumSpec& describe(const TextLayer*) {
  static const auto spec = unit_enum<TextLayer>("TextLayer", {"source", "processed"});
  return spec;
}

struct Replacement {
  std::string old_text;
  std::string new_text;
};
const RecordSpec& describe(const Replacement*) {
  static const auto spec = record<Replacement>("Replacement", closed)
                               .field<&Replacement::old_text>("old_text")
                               .field<&Replacement::new_text>("new_text")
                               .build();
  return spec;
}

struct Request {
  std::string memo_id;
  std::optional<std::string> note;
  std::uint64_t limit = 50;
  std::vector<Replacement> items;
  TextLayer layer = TextLayer::Source;
};
const RecordSpec& describe(const Request*) {
  static const auto spec = record<Request>("Request", closed)
                               .field<&Request::memo_id>("memo_id")
                               .field<&Request::note>("note")
                               .field<&Request::limit>("limit", defaulted)
                               .field<&Request::items>("items")
                               .field<&Request::layer>("layer", defaulted)
                               .build();
  return spec;
}

struct Edit {
  std::vector<Replacement> replacements;
};
const RecordSpec& describe(const Edit*) {
  static const auto spec = record<Edit>("Edit", closed).field<&Edit::replacements>("replacements").build();
  return spec;
}
struct Replace {
  std::string markdown;
};
const RecordSpec& describe(const Replace*) {
  static const auto spec = record<Replace>("Replace", closed).field<&Replace::markdown>("markdown").build();
  return spec;
}
struct Reset {};
const RecordSpec& describe(const Reset*) {
  static const auto spec = record<Reset>("Reset", closed).build();
  return spec;
}
using Candidate = std::variant<Edit, Replace, Reset>;
const TaggedSpec& describe(const Candidate*) {
  static const auto spec = tagged<Candidate>(
      "Candidate", "kind", closed, {alternative<Edit>("edit"), alternative<Replace>("replace"), alternative<Reset>("reset")});
  return spec;
}

struct Update {
  TextLayer text_layer = TextLayer::Source;
  Candidate candidate;
};
const RecordSpec& describe(const Update*) {
  static const auto spec = record<Update>("Update", closed)
                               .field<&Update::text_layer>("text_layer", defaulted)
                               .field<&Update::candidate>("candidate")
                               .build();
  return spec;
}

struct Loose {
  std::string a;
};
const RecordSpec& describe(const Loose*) {
  static const auto spec = record<Loose>("Loose", open).field<&Loose::a>("a").build();
  return spec;
}

// A record whose `page` member's fields sit in its own object.
struct Page {
  std::uint32_t offset = 0;
  std::optional<std::string> cursor;
};
const RecordSpec& describe(const Page*) {
  static const auto spec =
      record<Page>("Page", closed).field<&Page::offset>("offset").field<&Page::cursor>("cursor").build();
  return spec;
}
struct Listing {
  std::string query;
  Page page;
};
const RecordSpec& describe(const Listing*) {
  static const auto spec =
      record<Listing>("Listing", closed).field<&Listing::query>("query").field<&Listing::page>("page", flatten).build();
  return spec;
}

// Flattening inside flattening: a search's object holds its own member, its listing's and the listing's page's.
struct Search {
  Listing listing;
  bool exact = false;
};
const RecordSpec& describe(const Search*) {
  static const auto spec = record<Search>("Search", closed)
                               .field<&Search::listing>("listing", flatten)
                               .field<&Search::exact>("exact", defaulted)
                               .build();
  return spec;
}
// An open record over it, and a list of them, so that paths have something before them.
struct SavedSearch {
  Search search;
  std::string name;
};
const RecordSpec& describe(const SavedSearch*) {
  static const auto spec = record<SavedSearch>("SavedSearch", open)
                               .field<&SavedSearch::search>("search", flatten)
                               .field<&SavedSearch::name>("name")
                               .build();
  return spec;
}
struct SearchList {
  std::vector<SavedSearch> searches;
};
const RecordSpec& describe(const SearchList*) {
  static const auto spec = record<SearchList>("SearchList", closed).field<&SearchList::searches>("searches").build();
  return spec;
}
// A closed record with a flattened member that reports unknown members at itself.
struct ListingAtRecord {
  Page page;
};
const RecordSpec& describe(const ListingAtRecord*) {
  static const auto spec =
      record<ListingAtRecord>("ListingAtRecord", closed)
          .field<&ListingAtRecord::page>("page", flatten)
          .unknown_keys_at_record()
          .build();
  return spec;
}

struct Accepted {
  Size count;
};
const RecordSpec& describe(const Accepted*) {
  static const auto spec = record<Accepted>("Accepted", closed).field<&Accepted::count>("count").build();
  return spec;
}
struct Rejected {
  std::string reason;
  Json details;
};
const RecordSpec& describe(const Rejected*) {
  static const auto spec = record<Rejected>("Rejected", closed)
                               .field<&Rejected::reason>("reason")
                               .field<&Rejected::details>("details")
                               .build();
  return spec;
}
using Status = std::variant<Accepted, Rejected>;
const UntaggedSpec& describe(const Status*) {
  static const auto spec = untagged<Status>("OperationStatus").members_named({"Done", "Refused"});
  return spec;
}
// An untagged union that names fewer members than its variant holds.
using Misnamed = std::variant<Rejected, Accepted>;
const UntaggedSpec& describe(const Misnamed*) {
  static const auto spec = untagged<Misnamed>("Misnamed").members_named({"Refused"});
  return spec;
}

// A single-key union: "clear" carries nothing, "shift" a record, "tags" a list.
struct Clear {};
struct Shift {
  std::int64_t minutes = 0;
};
const RecordSpec& describe(const Shift*) {
  static const auto spec = record<Shift>("Shift", closed).field<&Shift::minutes>("minutes").build();
  return spec;
}
using Change = std::variant<Clear, Shift, std::vector<std::string>>;
const SingleKeySpec& describe(const Change*) {
  static const auto spec = single_key<Change>(
      "Change", {unit_alternative<Clear>("clear"), data_alternative<Shift>("shift"),
                 data_alternative<std::vector<std::string>>("tags")});
  return spec;
}
struct Plan {
  Change change;
};
const RecordSpec& describe(const Plan*) {
  static const auto spec = record<Plan>("Plan", closed).field<&Plan::change>("change").build();
  return spec;
}

// An adjacently tagged union: the operation's name and its arguments.
struct Begin {
  std::string name;
};
const RecordSpec& describe(const Begin*) {
  static const auto spec = record<Begin>("Begin", closed).field<&Begin::name>("name").build();
  return spec;
}
struct Commit {
  std::string upload_id;
};
const RecordSpec& describe(const Commit*) {
  static const auto spec = record<Commit>("Commit", closed).field<&Commit::upload_id>("upload_id").build();
  return spec;
}
using Retained = std::variant<Begin, Commit>;
const AdjacentSpec& describe(const Retained*) {
  static const auto spec =
      adjacent<Retained>("Retained", "operation", "arguments",
                         {data_alternative<Begin>("uploads.begin"), data_alternative<Commit>("uploads.commit")});
  return spec;
}

// A union chosen by the keys present: references as an array, named inputs, a document, else a page.
struct Reference {
  std::string memo_id;
};
const RecordSpec& describe(const Reference*) {
  static const auto spec = record<Reference>("Reference", closed).field<&Reference::memo_id>("memo_id").build();
  return spec;
}
struct Inputs {
  std::map<std::string, Json> inputs;
};
const RecordSpec& describe(const Inputs*) {
  static const auto spec = record<Inputs>("Inputs", closed).field<&Inputs::inputs>("inputs").build();
  return spec;
}
struct DocumentPage {
  std::string memo;
  Size offset;
};
const RecordSpec& describe(const DocumentPage*) {
  static const auto spec = record<DocumentPage>("DocumentPage", closed)
                               .field<&DocumentPage::memo>("memo")
                               .field<&DocumentPage::offset>("offset")
                               .build();
  return spec;
}
struct ListPage {
  std::vector<std::string> items;
  std::optional<std::string> next_cursor;
};
const RecordSpec& describe(const ListPage*) {
  static const auto spec = record<ListPage>("ListPage", closed)
                               .field<&ListPage::items>("items")
                               .field<&ListPage::next_cursor>("next_cursor")
                               .build();
  return spec;
}
using Sources = std::variant<std::vector<Reference>, Inputs, DocumentPage, ListPage>;
const KeyedSpec& describe(const Sources*) {
  static const auto spec = keyed<Sources>("Sources", {when_array<std::vector<Reference>>(), when_key<Inputs>("inputs"),
                                                      when_key<DocumentPage>("memo"), otherwise<ListPage>()});
  return spec;
}
struct Analysis {
  std::string goal;
  Sources sources;
};
const RecordSpec& describe(const Analysis*) {
  static const auto spec =
      record<Analysis>("Analysis", closed).field<&Analysis::goal>("goal").field<&Analysis::sources>("sources").build();
  return spec;
}

// Unit enumerations with the options of buffered content.
enum class OutputKind { Mermaid, Excalidraw };
const UnitEnumSpec& describe(const OutputKind*) {
  static const auto spec = unit_enum<OutputKind>("OutputKind", {"mermaid", "excalidraw"}).index_in_buffered_content();
  return spec;
}
enum class Delivery { Pending, Applied };
const UnitEnumSpec& describe(const Delivery*) {
  static const auto spec = unit_enum<Delivery>("Delivery", {"pending", "applied"}).null_unit_value_only();
  return spec;
}
struct Diagram {
  OutputKind kind = OutputKind::Mermaid;
  Delivery delivery = Delivery::Pending;
};
const RecordSpec& describe(const Diagram*) {
  static const auto spec =
      record<Diagram>("Diagram", closed).field<&Diagram::kind>("kind").field<&Diagram::delivery>("delivery").build();
  return spec;
}

// A record whose unknown members are reported at the record, inside one that reports them at the key.
struct AtRecord {
  std::string a;
};
const RecordSpec& describe(const AtRecord*) {
  static const auto spec = record<AtRecord>("AtRecord", closed).unknown_keys_at_record().field<&AtRecord::a>("a").build();
  return spec;
}
struct HoldsAtRecord {
  AtRecord inner;
};
const RecordSpec& describe(const HoldsAtRecord*) {
  static const auto spec =
      record<HoldsAtRecord>("HoldsAtRecord", closed).field<&HoldsAtRecord::inner>("inner").build();
  return spec;
}

// Alternatives of an untagged union that read the same string member.
struct Counted {
  std::string reason;
  Size count;
};
const RecordSpec& describe(const Counted*) {
  static const auto spec =
      record<Counted>("Counted", closed).field<&Counted::reason>("reason").field<&Counted::count>("count").build();
  return spec;
}
struct Reasoned {
  std::string reason;
};
const RecordSpec& describe(const Reasoned*) {
  static const auto spec = record<Reasoned>("Reasoned", closed).field<&Reasoned::reason>("reason").build();
  return spec;
}
using Outcome = std::variant<Counted, Reasoned>;
// A keyed union whose alternatives are declared out of its variant's order.
using Misordered = std::variant<ListPage, std::vector<Reference>>;
const KeyedSpec& describe(const Misordered*) {
  static const auto spec = keyed<Misordered>("Misordered", {when_array<std::vector<Reference>>(), otherwise<ListPage>()});
  return spec;
}

// A record whose declaration leaves a member out.
struct Forgotten {
  std::string a;
  std::string b;
};
const RecordSpec& describe(const Forgotten*) {
  static const auto spec = record<Forgotten>("Forgotten", closed).field<&Forgotten::a>("a").build();
  return spec;
}
const UntaggedSpec& describe(const Outcome*) {
  static const auto spec = untagged<Outcome>("Outcome");
  return spec;
}

// A union that refuses the other members of its alternative without fields.
struct Halt {};
const RecordSpec& describe(const Halt*) {
  static const auto spec = record<Halt>("Halt", closed).build();
  return spec;
}
using Control = std::variant<Replace, Halt>;
const TaggedSpec& describe(const Control*) {
  static const auto spec =
      tagged<Control>("Control", "kind", closed, {alternative<Replace>("replace"), alternative<Halt>("halt")})
          .refuse_members_of_fieldless_alternatives();
  return spec;
}
struct Controlled {
  Control control;
};
const RecordSpec& describe(const Controlled*) {
  static const auto spec = record<Controlled>("Controlled", closed).field<&Controlled::control>("control").build();
  return spec;
}

// A record read by position whose middle field is defaulted.
struct Spaced {
  std::string first;
  std::uint32_t middle = 7;
  std::string last;
};
const RecordSpec& describe(const Spaced*) {
  static const auto spec = record<Spaced>("Spaced", closed)
                               .field<&Spaced::first>("first")
                               .field<&Spaced::middle>("middle", defaulted)
                               .field<&Spaced::last>("last")
                               .build();
  return spec;
}

// A record whose last field is optional with a default: in array form it may be left out.
struct Trailing {
  std::string a;
  std::optional<std::string> note;
};
const RecordSpec& describe(const Trailing*) {
  static const auto spec = record<Trailing>("Trailing", closed)
                               .field<&Trailing::a>("a")
                               .field<&Trailing::note>("note", defaulted)
                               .build();
  return spec;
}

// Any value, a float, a map, a signed integer and a flag.
struct Annotated {
  Json value;
  double ratio = 0;
  std::map<std::string, bool> flags;
  std::int64_t offset = 0;
  bool on = false;
};
const RecordSpec& describe(const Annotated*) {
  static const auto spec = record<Annotated>("Annotated", closed)
                               .field<&Annotated::value>("value")
                               .field<&Annotated::ratio>("ratio", defaulted)
                               .field<&Annotated::flags>("flags", defaulted)
                               .field<&Annotated::offset>("offset", defaulted)
                               .field<&Annotated::on>("on", defaulted)
                               .build();
  return spec;
}

// A record that holds records of its own type.
struct Chain {
  std::vector<Chain> next;
};
const RecordSpec& describe(const Chain*) {
  static const auto spec = record<Chain>("Chain", closed).field<&Chain::next>("next").build();
  return spec;
}

}  // namespace quillet::core::json::codec_test_types

namespace quillet::core::json {
namespace {

using namespace codec_test_types;

enum class Mode { Value, Content, Text };
const char* mode_name(Mode m) { return m == Mode::Value ? "value" : m == Mode::Content ? "content" : "text"; }

template <class T>
Decoded<T> decode_in(Mode mode, const std::string& text) {
  if (mode == Mode::Text) return decode_text<T>(text);
  auto value = parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (!value) return std::unexpected(DecodeError{"unparsable", ""});
  return mode == Mode::Value ? decode_value<T>(*value) : decode_content<T>(*value);
}

// One row: the input and, per mode, the expected message (empty: decodes) and path. Text messages are
// compared without their " at line L column C" suffix, which is checked by position tests below.
struct Row {
  const char* input;
  const char* value_error;
  const char* path = ".";
  const char* content_error = "=";  // "=" means: same as value_error
  const char* text_error = "=";
};

template <class T>
void run_table(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    for (Mode mode : {Mode::Value, Mode::Content, Mode::Text}) {
      SCOPED_TRACE(std::string(mode_name(mode)) + ": " + row.input);
      std::string expected = row.value_error;
      if (mode == Mode::Content && std::string(row.content_error) != "=") expected = row.content_error;
      if (mode == Mode::Text && std::string(row.text_error) != "=") expected = row.text_error;
      auto result = decode_in<T>(mode, row.input);
      if (expected.empty()) {
        EXPECT_TRUE(result.has_value()) << result.error().message;
        continue;
      }
      ASSERT_FALSE(result.has_value());
      std::string message = result.error().message;
      if (mode == Mode::Text) {
        auto at = message.rfind(" at line ");
        ASSERT_NE(at, std::string::npos) << message;
        message.resize(at);
      } else {
        EXPECT_EQ(result.error().path, row.path);
      }
      EXPECT_EQ(message, expected);
    }
  }
}

TEST(Codec, RecordErrorTable) {
  const char* fields = "one of `memo_id`, `note`, `limit`, `items`, `layer`";
  static std::string unknown_aaa = std::string("unknown field `aaa`, expected ") + fields;
  static std::string unknown_zzz = std::string("unknown field `zzz`, expected ") + fields;
  run_table<Request>({
      {R"({"memo_id":"m","items":[]})", ""},
      {R"({"items":[],"memo_id":"m","note":null,"limit":7,"layer":"processed"})", ""},
      {R"(["m",null,5,[]])", ""},
      {R"(["m",null,5,[],"processed"])", ""},
      {R"({})", "missing field `memo_id`"},
      {R"("x")", "invalid type: string \"x\", expected struct Request"},
      {R"(null)", "invalid type: null, expected struct Request"},
      // Unknown keys: a value visits keys in byte order, text in input order; unknown beats missing.
      {R"({"zzz":1,"aaa":2})", unknown_aaa.c_str(), "aaa", "=", unknown_zzz.c_str()},
      {R"({"memo_id":5,"items":[]})", "invalid type: integer `5`, expected a string", "memo_id"},
      {R"({"memo_id":null,"items":[]})", "invalid type: null, expected a string", "memo_id"},
      {R"({"memo_id":"m","items":[],"limit":-1})", "invalid value: integer `-1`, expected u64", "limit"},
      {R"({"memo_id":"m","items":[],"limit":2.0})", "invalid type: floating point `2.0`, expected u64", "limit"},
      {R"({"memo_id":"m","items":[],"limit":null})", "invalid type: null, expected u64", "limit"},
      {R"({"memo_id":"m","items":{}})", "invalid type: map, expected a sequence", "items"},
      {R"({"memo_id":"m","items":[{"old_text":"a","new_text":"b"},{"old_text":"a"}]})",
       "missing field `new_text`", "items[1]"},
      // Among wrong present values the key that sorts first is reported (value modes).
      {R"({"memo_id":1,"items":1})", "invalid type: integer `1`, expected a sequence", "items", "=",
       "invalid type: integer `1`, expected a string"},
      {R"({"memo_id":"m","items":[],"layer":"Processed"})",
       "unknown variant `Processed`, expected `source` or `processed`", "layer"},
      {R"({"memo_id":"m","items":[],"layer":{"processed":null}})", ""},
      // A wrong unit value is reported under the value's name.
      {R"({"memo_id":"m","items":[],"layer":{"processed":1}})", "invalid type: integer `1`, expected unit",
       "layer.processed"},
      {R"({"memo_id":"m","items":[],"layer":{"processed":{}}})", "invalid type: map, expected unit",
       "layer.processed", "", "invalid type: map, expected unit"},
      {R"({"memo_id":"m","items":[],"layer":{}})", "invalid value: map, expected map with a single key", "layer",
       "=", "expected value"},
      {R"({"memo_id":"m","items":[],"layer":{"source":null,"processed":null}})",
       "invalid value: map, expected map with a single key", "layer", "=", "expected value"},
      {R"({"memo_id":"m","items":[],"layer":5})", "invalid type: integer `5`, expected string or map", "layer", "=",
       "expected value"},
      // Positional form: optional fields need their element, trailing defaulted ones may be left out.
      {R"(["m"])", "invalid length 1, expected struct Request with 5 elements"},
      {R"([])", "invalid length 0, expected struct Request with 5 elements"},
      {R"(["m",null,5,[],"source",1])", "invalid length 6, expected fewer elements in array", ".",
       "invalid length 6, expected 5 elements in sequence", "trailing characters"},
      {R"(["m",7])", "invalid type: integer `7`, expected a string", "[1]"},
      // A repeated key cannot reach a decoder through a value (the value keeps the last one).
      {R"({"memo_id":"m","memo_id":"n","items":[]})", "", ".", "=", "duplicate field `memo_id`"},
  });
}

TEST(Codec, TaggedUnionErrorTable) {
  run_table<Update>({
      {R"({"candidate":{"kind":"replace","markdown":"x"}})", ""},
      {R"({"candidate":{"markdown":"x","kind":"replace"}})", ""},
      {R"({"candidate":["replace","x"]})", ""},
      {R"({"candidate":{"kind":"reset","anything":1}})", ""},
      {R"({"candidate":{"kind":"edit","replacements":[{"old_text":"a","new_text":"b"}]}})", ""},
      {R"({"candidate":{"kind":"nope"}})", "unknown variant `nope`, expected one of `edit`, `replace`, `reset`",
       "candidate.kind"},
      {R"({"candidate":{"kind":"replace"}})", "missing field `markdown`", "candidate"},
      {R"({"candidate":{"kind":"replace","markdown":"x","extra":1}})",
       "unknown field `extra`, expected `markdown`", "candidate"},
      {R"({"candidate":{"kind":"replace","markdown":1}})", "invalid type: integer `1`, expected a string",
       "candidate"},
      {R"({"candidate":{"kind":"edit","replacements":[{"old_text":"a"}]}})", "missing field `new_text`",
       "candidate"},
      // Only buffered content takes a variant index.
      {R"({"candidate":{"kind":1,"markdown":"x"}})", "invalid type: integer `1`, expected variant identifier",
       "candidate.kind", ""},
      {R"({"candidate":{"kind":7}})", "invalid type: integer `7`, expected variant identifier", "candidate.kind",
       "invalid value: integer `7`, expected variant index 0 <= i < 3"},
      {R"({"candidate":{}})", "missing field `kind`", "candidate"},
      {R"({"candidate":[]})", "missing field `kind`", "candidate"},
      {R"({"candidate":["replace"]})", "invalid length 0, expected struct variant Candidate::Replace with 1 element",
       "candidate"},
      {R"({"candidate":["replace","x","y"]})", "invalid length 2, expected 1 element in sequence", "candidate"},
      {R"({"candidate":["reset",1]})", "invalid length 1, expected 0 elements in sequence", "candidate"},
      {R"({"candidate":"replace"})", "invalid type: string \"replace\", expected internally tagged enum Candidate",
       "candidate"},
      // A value keeps the last "kind", so the members are read as that alternative's.
      {R"({"candidate":{"kind":"replace","kind":"edit","markdown":"x"}})",
       "unknown field `markdown`, expected `replacements`", "candidate", "=", "duplicate field `kind`"},
      {R"({"candidate":{"kind":"replace","markdown":"x","markdown":"y"}})", "", ".", "=",
       "duplicate field `markdown`"},
  });
}

TEST(Codec, DecodedValuesAndOpenRecords) {
  auto r = decode_text<Request>(R"(["m",null,5,[{"old_text":"a","new_text":"b"}]])");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->memo_id, "m");
  EXPECT_FALSE(r->note.has_value());
  EXPECT_EQ(r->limit, 5u);
  ASSERT_EQ(r->items.size(), 1u);
  EXPECT_EQ(r->items[0].new_text, "b");
  EXPECT_EQ(r->layer, TextLayer::Source);

  auto u = decode_content<Update>(*parse(R"({"candidate":{"kind":1,"markdown":"x"},"text_layer":{"processed":{}}})"));
  ASSERT_TRUE(u.has_value()) << u.error().message;
  EXPECT_EQ(std::get<Replace>(u->candidate).markdown, "x");
  EXPECT_EQ(u->text_layer, TextLayer::Processed);

  // An open record skips unknown members without looking at them; a closed one refuses them.
  auto loose = decode_text<Loose>(R"({"x":{"deep":[1,2,{"y":null}]},"a":"v"})");
  ASSERT_TRUE(loose.has_value()) << loose.error().message;
  EXPECT_EQ(loose->a, "v");
  EXPECT_EQ(decode_value<Loose>(*parse(R"({"a":"v","b":1})"))->a, "v");
}

TEST(Codec, FlattenedRecord) {
  // The flattened members stand in the record's object: a wrong or unknown one is reported at its key, a missing
  // one at the record.
  run_table<Listing>({
      {R"({"query":"q","offset":3,"cursor":"c"})", ""},
      {R"({"query":"q","offset":3})", ""},
      {R"({"offset":3})", "missing field `query`"},
      {R"({"query":"q"})", "missing field `offset`"},
      {R"({"query":"q","offset":3,"zz":1,"aa":2})", "unknown field `aa`", "aa", "=", "unknown field `zz`"},
      {R"({"query":"q","offset":-3})", "invalid value: integer `-3`, expected u32", "offset"},
      {R"(["q",3])", "invalid type: sequence, expected struct Listing"},
  });
  run_table<ListingAtRecord>({
      {R"({"offset":3,"zz":1})", "unknown field `zz`"},
  });
  auto listing = decode_text<Listing>(R"({"offset":3,"query":"q","cursor":"c"})");
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->page.offset, 3u);
  EXPECT_EQ(to_text(*listing), R"({"query":"q","offset":3,"cursor":"c"})");
  EXPECT_EQ(write_compact(to_value(*listing)), R"({"cursor":"c","offset":3,"query":"q"})");
}

TEST(Codec, FlattenedRecordInsideAFlattenedRecord) {
  run_table<Search>({
      {R"({"query":"q","offset":3,"cursor":"c","exact":true})", ""},
      {R"({"query":"q","offset":3})", ""},
      // Each record reports its own missing members before the record it flattens: the outermost first.
      {R"({"exact":true})", "missing field `query`"},
      {R"({"query":"q","exact":true})", "missing field `offset`"},
      {R"({"query":"q","offset":3,"cursor":5})", "invalid type: integer `5`, expected a string", "cursor"},
      {R"({"query":"q","offset":3,"exact":1})", "invalid type: integer `1`, expected a boolean", "exact"},
      // A member none of the three declares is refused by the closed outer record.
      {R"({"query":"q","offset":3,"page":{}})", "unknown field `page`", "page"},
      {R"(["q",3,null,false])", "invalid type: sequence, expected struct Search"},
  });
  // Below a list and an open record the path leads to the member; the open record passes over members nobody
  // declares.
  run_table<SearchList>({
      {R"({"searches":[{"name":"n","query":"q","offset":1,"note":1}]})", ""},
      {R"({"searches":[{"name":"n","query":"q","offset":1},{"name":"m","query":"q","offset":"2"}]})",
       "invalid type: string \"2\", expected u32", "searches[1].offset"},
      {R"({"searches":[{"name":"n","query":"q"}]})", "missing field `offset`", "searches[0]"},
      {R"({"searches":[{"query":"q","offset":1}]})", "missing field `name`", "searches[0]"},
  });

  auto search = decode_text<Search>(R"({"exact":true,"cursor":"c","offset":3,"query":"q"})");
  ASSERT_TRUE(search.has_value()) << search.error().message;
  EXPECT_EQ(search->listing.query, "q");
  EXPECT_EQ(search->listing.page.offset, 3u);
  EXPECT_EQ(search->listing.page.cursor, "c");
  EXPECT_TRUE(search->exact);
  EXPECT_EQ(to_text(*search), R"({"query":"q","offset":3,"cursor":"c","exact":true})");
  EXPECT_EQ(write_compact(to_value(*search)), R"({"cursor":"c","exact":true,"offset":3,"query":"q"})");
  quillet::test_support::expect_round_trip(*search);

  // The schema holds the members of all three records as one object's, with the required ones of all three.
  const Json schema = root_schema<Search>();
  EXPECT_EQ(schema["required"], Json::array({"query", "offset"}));
  EXPECT_EQ(schema["additionalProperties"], false);
  for (const char* key : {"query", "offset", "cursor", "exact"}) EXPECT_TRUE(schema["properties"].contains(key)) << key;
  EXPECT_EQ(schema["properties"].size(), 4u);
}

TEST(Codec, UntaggedUnion) {
  run_table<Status>({
      {R"({"count":2})", ""},
      {R"({"reason":"r","details":null})", ""},
      {R"({"reason":"r"})", "data did not match any variant of untagged enum OperationStatus"},
      {R"({"count":-1})", "data did not match any variant of untagged enum OperationStatus"},
      {R"(5)", "data did not match any variant of untagged enum OperationStatus"},
  });
  auto status = decode_text<Status>(R"({"reason":"r","details":{"n":1}})");
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(std::get<Rejected>(*status).details["n"], 1);
  EXPECT_EQ(to_text(*status), R"({"reason":"r","details":{"n":1}})");
  // The decoded value tells its member by the union's name for it; a union that names none gives "".
  EXPECT_EQ(member_name(*status), "Refused");
  EXPECT_EQ(member_name(*decode_value<Status>(Json{{"count", 1}})), "Done");
  EXPECT_EQ(member_name(Outcome{}), "");
  auto count = decode_value<Accepted>(Json{{"count", "x"}});
  ASSERT_FALSE(count.has_value());
  EXPECT_EQ(count.error().message, "invalid type: string \"x\", expected usize");
}

TEST(Codec, IntegerWidthsAndFoundValues) {
  struct Case {
    const char* text;
    const char* u8;
    const char* i32;
  };
  const Case cases[] = {
      {"255", "", ""},
      {"256", "invalid value: integer `256`, expected u8", ""},
      {"-1", "invalid value: integer `-1`, expected u8", ""},
      {"2147483648", "invalid value: integer `2147483648`, expected u8", "invalid value: integer `2147483648`, expected i32"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected u8", "invalid value: integer `-2147483649`, expected i32"},
      {"1e21", "invalid type: floating point `1e21`, expected u8", "invalid type: floating point `1e21`, expected i32"},
      {"1.5e-7", "invalid type: floating point `1.5e-7`, expected u8", "invalid type: floating point `1.5e-7`, expected i32"},
      {"true", "invalid type: boolean `true`, expected u8", "invalid type: boolean `true`, expected i32"},
      {R"("a\"b\\c\td\u0001")", "invalid type: string \"a\\\"b\\\\c\\td\\u{1}\", expected u8",
       "invalid type: string \"a\\\"b\\\\c\\td\\u{1}\", expected i32"},
      {"[1]", "invalid type: sequence, expected u8", "invalid type: sequence, expected i32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto u = decode_value<std::uint8_t>(*parse(c.text));
    EXPECT_EQ(u.has_value() ? "" : u.error().message, c.u8);
    auto i = decode_value<std::int32_t>(*parse(c.text));
    EXPECT_EQ(i.has_value() ? "" : i.error().message, c.i32);
  }
}

TEST(Codec, TextPositionsAndSyntax) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  ", "EOF while parsing a value at line 1 column 2"},
      {"{}", "missing field `memo_id` at line 1 column 1"},
      {"{\n  \"memo_id\": 5}", "invalid type: integer `5`, expected a string at line 2 column 14"},
      {R"({"memo_id":"m","items":[]} x)", "trailing characters at line 1 column 28"},
      {R"({"memo_id":"m","items":[],})", "trailing comma at line 1 column 27"},
      {R"({"memo_id":"m" "items":[]})", "expected `,` or `}` at line 1 column 16"},
      {R"({"memo_id":"m","items":[]})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = decode_text<Request>(c.text);
    if (c.message == nullptr) {
      EXPECT_TRUE(r.has_value()) << r.error().message;
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message, c.message);
    }
  }
  // Depth: 127 nested arrays in an unknown member of an open record are fine, 128 are not.
  std::string ok = R"({"a":"v","x":)" + std::string(126, '[') + std::string(126, ']') + "}";
  EXPECT_TRUE(decode_text<Loose>(ok).has_value());
  std::string deep = R"({"a":"v","x":)" + std::string(127, '[') + std::string(127, ']') + "}";
  auto r = decode_text<Loose>(deep);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message.substr(0, 24), "recursion limit exceeded");
}

TEST(Codec, WritersKeepTheirOrders) {
  Request r;
  r.memo_id = "m";
  r.limit = 3;
  r.items = {{"a", "b"}};
  r.layer = TextLayer::Processed;
  EXPECT_EQ(to_text(r),
            R"({"memo_id":"m","note":null,"limit":3,"items":[{"old_text":"a","new_text":"b"}],"layer":"processed"})");
  EXPECT_EQ(write_compact(to_value(r)),
            R"({"items":[{"new_text":"b","old_text":"a"}],"layer":"processed","limit":3,"memo_id":"m","note":null})");

  Update u{TextLayer::Source, Replace{"x"}};
  EXPECT_EQ(to_text(u), R"({"text_layer":"source","candidate":{"kind":"replace","markdown":"x"}})");
  EXPECT_EQ(write_compact(to_value(u)), R"({"candidate":{"kind":"replace","markdown":"x"},"text_layer":"source"})");
  EXPECT_EQ(to_text(Update{TextLayer::Source, Reset{}}), R"({"text_layer":"source","candidate":{"kind":"reset"}})");

  // Round trip through both writers.
  auto back = decode_text<Request>(to_text(r));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(to_text(*back), to_text(r));
  auto back_value = decode_value<Request>(to_value(r));
  ASSERT_TRUE(back_value.has_value());
  EXPECT_EQ(to_text(*back_value), to_text(r));
}

TEST(Codec, SingleKeyUnionTable) {
  const char* variants = "one of `clear`, `shift`, `tags`";
  static const std::string unknown = std::string("unknown variant `Shift`, expected ") + variants;
  run_table<Plan>({
      {R"({"change":"clear"})", ""},
      {R"({"change":{"clear":null}})", ""},
      {R"({"change":{"shift":{"minutes":-5}}})", ""},
      {R"({"change":{"tags":["a","b"]}})", ""},
      // The unit value may be `{}` only in buffered content.
      {R"({"change":{"clear":{}}})", "invalid type: map, expected unit", "change.clear", "", "invalid type: map, expected unit"},
      // The data is read under the alternative's name.
      {R"({"change":{"shift":{"minutes":"x"}}})", "invalid type: string \"x\", expected i64", "change.shift.minutes"},
      {R"({"change":{"tags":["a",1]}})", "invalid type: integer `1`, expected a string", "change.tags[1]"},
      {R"({"change":{"shift":{}}})", "missing field `minutes`", "change.shift"},
      {R"({"change":"shift"})", "invalid type: unit variant, expected newtype variant", "change"},
      {R"({"change":"Shift"})", unknown.c_str(), "change"},
      {R"({"change":{"Shift":{"minutes":1}}})", unknown.c_str(), "change"},
      {R"({"change":{}})", "invalid value: map, expected map with a single key", "change", "=", "expected value"},
      {R"({"change":{"clear":null,"tags":[]}})", "invalid value: map, expected map with a single key", "change", "=",
       "expected value"},
      {R"({"change":5})", "invalid type: integer `5`, expected string or map", "change", "=", "expected value"},
      {R"({"change":null})", "invalid type: null, expected string or map", "change", "=", "expected value"},
  });
  EXPECT_EQ(to_text(Plan{Clear{}}), R"({"change":"clear"})");
  EXPECT_EQ(to_text(Plan{Shift{5}}), R"({"change":{"shift":{"minutes":5}}})");
  EXPECT_EQ(write_compact(to_value(Plan{std::vector<std::string>{"a"}})), R"({"change":{"tags":["a"]}})");
  for (const Change& change : {Change{Clear{}}, Change{Shift{-3}}, Change{std::vector<std::string>{"x"}}})
    quillet::test_support::expect_round_trip(Plan{change});
}

TEST(Codec, AdjacentlyTaggedUnionTable) {
  run_table<Retained>({
      {R"({"operation":"uploads.commit","arguments":{"upload_id":"u"}})", ""},
      {R"({"arguments":{"upload_id":"u"},"operation":"uploads.commit"})", ""},
      {R"(["uploads.commit",{"upload_id":"u"}])", ""},
      {R"({"operation":{"uploads.commit":null},"arguments":{"upload_id":"u"}})", ""},
      // A position names the operation only in buffered content.
      {R"({"operation":1,"arguments":{"upload_id":"u"}})", "invalid type: integer `1`, expected string or map",
       "operation", "", "expected value"},
      {R"({"operation":3,"arguments":{"upload_id":"u"}})", "invalid type: integer `3`, expected string or map",
       "operation", "invalid value: integer `3`, expected variant index 0 <= i < 2", "expected value"},
      {R"({"operation":"uploads.write","arguments":{}})",
       "unknown variant `uploads.write`, expected `uploads.begin` or `uploads.commit`", "operation"},
      {R"({"operation":"uploads.commit"})", "missing field `arguments`"},
      {R"({"arguments":{"upload_id":"u"}})", "missing field `operation`"},
      {R"({})", "missing field `operation`"},
      {R"({"operation":"uploads.commit","arguments":{"upload_id":"u"},"note":1})",
       "invalid value: string \"note\", expected \"operation\" or \"arguments\""},
      // Arguments met before the operation (always, in a value) are read at the union's own path.
      {R"({"operation":"uploads.commit","arguments":{"name":"n"}})", "unknown field `name`, expected `upload_id`"},
      {R"({"operation":"uploads.commit","arguments":{"upload_id":5}})", "invalid type: integer `5`, expected a string"},
      {R"([])", "invalid length 0, expected adjacently tagged enum Retained"},
      {R"(["uploads.commit"])", "invalid length 1, expected adjacently tagged enum Retained"},
      {R"(["uploads.commit",{"upload_id":"u"},1])", "invalid length 3, expected fewer elements in array", ".",
       "invalid length 3, expected 2 elements in sequence", "trailing characters"},
      {R"(["uploads.commit",{"upload_id":5}])", "invalid type: integer `5`, expected a string", "[1].upload_id"},
      {R"("uploads.commit")", "invalid type: string \"uploads.commit\", expected adjacently tagged enum Retained"},
      // A value keeps the last of a repeated key; text refuses it.
      {R"({"operation":"uploads.commit","operation":"uploads.begin","arguments":{"name":"n"}})", "", ".", "=",
       "duplicate field `operation`"},
      {R"({"operation":"uploads.begin","arguments":{"name":"n"},"arguments":{"name":"m"}})", "", ".", "=",
       "duplicate field `arguments`"},
  });
  EXPECT_EQ(to_text(Retained{Commit{"u"}}), R"({"operation":"uploads.commit","arguments":{"upload_id":"u"}})");
  quillet::test_support::expect_round_trip(Retained{Begin{"n"}});
  quillet::test_support::expect_round_trip(Retained{Commit{"u"}});
}

TEST(Codec, KeyedUnionTable) {
  run_table<Analysis>({
      {R"({"goal":"g","sources":[{"memo_id":"m"}]})", ""},
      {R"({"goal":"g","sources":[]})", ""},
      {R"({"goal":"g","sources":{"inputs":{"a":[1,{"b":null}]}}})", ""},
      {R"({"goal":"g","sources":{"memo":"m","offset":1}})", ""},
      {R"({"goal":"g","sources":{"items":["x"],"next_cursor":null}})", ""},
      // Only the chosen form is read, and its failure is reported at the union's own path.
      {R"({"goal":"g","sources":[{"memo_id":"m","x":1}]})", "unknown field `x`, expected `memo_id`", "sources"},
      {R"({"goal":"g","sources":[{"memo_id":"m"},1]})", "invalid type: integer `1`, expected struct Reference",
       "sources"},
      {R"({"goal":"g","sources":{"inputs":{},"memo":"m"}})", "unknown field `memo`, expected `inputs`", "sources"},
      {R"({"goal":"g","sources":{"memo":"m","ranked":1}})", "unknown field `ranked`, expected `memo` or `offset`",
       "sources"},
      {R"({"goal":"g","sources":{}})", "missing field `items`", "sources"},
      {R"({"goal":"g","sources":"x"})", "invalid type: string \"x\", expected struct ListPage", "sources"},
      // The chosen form is read by the rules of a JSON value, whatever the input.
      {R"({"goal":"g","sources":[["m",2]]})", "invalid length 2, expected fewer elements in array", "sources"},
  });
  quillet::test_support::expect_round_trip(Analysis{"g", std::vector<Reference>{{"m"}}});
  quillet::test_support::expect_round_trip(Analysis{"g", Inputs{{{"a", Json::array({1, nullptr})}}}});
  quillet::test_support::expect_round_trip(Analysis{"g", DocumentPage{"m", 3}});
  quillet::test_support::expect_round_trip(Analysis{"g", ListPage{{"x"}, "c"}});
}

TEST(Codec, UnitEnumOptionsOfBufferedContent) {
  run_table<Diagram>({
      {R"({"kind":"excalidraw","delivery":"applied"})", ""},
      {R"({"kind":{"excalidraw":null},"delivery":{"applied":null}})", ""},
      // A position is a value only in buffered content, and only for the enumeration that takes it.
      {R"({"kind":1,"delivery":"applied"})", "invalid type: integer `1`, expected string or map", "kind", "",
       "expected value"},
      {R"({"kind":2,"delivery":"applied"})", "invalid type: integer `2`, expected string or map", "kind",
       "invalid value: integer `2`, expected variant index 0 <= i < 2", "expected value"},
      {R"({"kind":-1,"delivery":"applied"})", "invalid type: integer `-1`, expected string or map", "kind", "=",
       "expected value"},
      {R"({"kind":"mermaid","delivery":1})", "invalid type: integer `1`, expected string or map", "delivery", "=",
       "expected value"},
      // `{}` is a unit value in buffered content, except for the enumeration that takes only null.
      {R"({"kind":{"excalidraw":{}},"delivery":"applied"})", "invalid type: map, expected unit", "kind.excalidraw",
       "", "invalid type: map, expected unit"},
      {R"({"kind":"mermaid","delivery":{"applied":{}}})", "invalid type: map, expected unit", "delivery.applied"},
      // The name is matched before the value is looked at.
      {R"({"kind":"mermaid","delivery":{"sent":1}})", "unknown variant `sent`, expected `pending` or `applied`",
       "delivery"},
  });
}

TEST(Codec, UnknownMembersAtTheRecordWhenDeclared) {
  run_table<HoldsAtRecord>({
      {R"({"inner":{"a":"x"}})", ""},
      {R"({"inner":{"a":"x","b":1}})", "unknown field `b`, expected `a`", "inner"},
      {R"({"inner":{"a":5}})", "invalid type: integer `5`, expected a string", "inner.a"},
      {R"({"inner":{"a":"x"},"b":1})", "unknown field `b`, expected `inner`", "b"},
      {R"({"inner":{"a":"x","a":"y"}})", "", ".", "=", "duplicate field `a`"},
  });
}

TEST(CodecDeathTest, UnionDeclaredOutOfItsVariantsOrderIsRefused) {
  EXPECT_DEATH((void)decode_value<Misordered>(*parse("[]")), "union Misordered: alternative 0 is not the variant's type");
}

TEST(CodecDeathTest, UnionNamingNotEveryMemberIsRefused) {
  EXPECT_DEATH((void)decode_value<Misnamed>(*parse("{}")),
               "union Misnamed: the member names are not one per alternative");
}

TEST(Codec, RoundTripCheckFindsAMemberLeftOutOfTheDeclaration) {
  EXPECT_NONFATAL_FAILURE(quillet::test_support::expect_round_trip(Forgotten{"x", "y"}), "every member of Forgotten is described");
}

TEST(Codec, MatchersOfKeysAndNames) {
  EXPECT_EQ(field_from_name<Request>("limit"), 2u);
  EXPECT_EQ(field_from_name<Request>("Limit").error(),
            "unknown field `Limit`, expected one of `memo_id`, `note`, `limit`, `items`, `layer`");
  EXPECT_EQ(from_name<TextLayer>("processed"), TextLayer::Processed);
  EXPECT_EQ(from_name<TextLayer>("raw").error(), "unknown variant `raw`, expected `source` or `processed`");
  EXPECT_EQ(variant_from_name(spec_of<Candidate>(), "reset"), 2u);
  EXPECT_EQ(variant_from_name(spec_of<Change>(), "tags"), 2u);
  // A flattened member has no key of its own.
  EXPECT_EQ(field_from_name<Listing>("page").error(), "unknown field `page`, expected `query`");
  EXPECT_EQ(field_from_name<Listing>("query"), 0u);
}

TEST(Codec, MessagesAndPathsDoNotGrowWithTheInput) {
  const std::string big(1 << 20, 'a');
  const std::string quoted_prefix = "\"" + std::string(kQuotedChars, 'a') + "\"";
  // A found text of the wrong type, from a value and from text.
  Json wrong = {{"memo_id", "m"}, {"items", Json::array()}, {"limit", big}};
  auto from_value = decode_value<Request>(wrong);
  ASSERT_FALSE(from_value.has_value());
  EXPECT_EQ(from_value.error().message, "invalid type: string " + quoted_prefix + ", expected u64");
  auto from_text = decode_text<Request>(write_compact(wrong));
  ASSERT_FALSE(from_text.has_value());
  EXPECT_TRUE(from_text.error().message.starts_with("invalid type: string " + quoted_prefix + ", expected u64 at line 1"))
      << from_text.error().message.substr(0, 300);
  // An unknown key: the message and the path quote its first 256 characters.
  auto unknown = decode_value<Request>(Json{{big, 1}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_TRUE(unknown.error().message.starts_with("unknown field `" + std::string(kQuotedChars, 'a') + "`, expected"));
  EXPECT_LT(unknown.error().message.size(), 512u);
  EXPECT_EQ(unknown.error().path, std::string(kQuotedChars, 'a'));
  // An unknown variant name, and a map key on the path.
  auto variant = decode_value<Request>(Json{{"memo_id", "m"}, {"items", Json::array()}, {"layer", big}});
  ASSERT_FALSE(variant.has_value());
  EXPECT_LT(variant.error().message.size(), 512u);
  auto map_key = decode_value<std::map<std::string, std::uint64_t>>(Json{{big, "x"}});
  ASSERT_FALSE(map_key.has_value());
  EXPECT_EQ(map_key.error().path, std::string(kQuotedChars, 'a'));
}

TEST(Codec, SetReadsRepeatsOnceAndWritesInItsOrder) {
  using Texts = std::set<std::string>;
  const Json repeated = *parse(R"(["b","a","b",""])");
  const Texts expected{"", "a", "b"};
  EXPECT_EQ(decode_text<Texts>(R"(["b","a","b",""])").value(), expected);
  EXPECT_EQ(decode_value<Texts>(repeated).value(), expected);
  EXPECT_EQ(decode_content<Texts>(repeated).value(), expected);
  EXPECT_EQ(to_text(expected), R"(["","a","b"])");
  EXPECT_EQ(write_compact(to_value(expected)), R"(["","a","b"])");
  EXPECT_EQ(to_text(Texts{}), "[]");
  // Texts in byte order ("B" before "a", "\u00e9" after "z"), numbers in numeric order.
  EXPECT_EQ(to_text(Texts{"z", "a", "B", "\xc3\xa9"}), "[\"B\",\"a\",\"z\",\"\xc3\xa9\"]");
  EXPECT_EQ(to_text(decode_text<std::set<std::uint8_t>>("[10,9,10]").value()), "[9,10]");
  quillet::test_support::expect_round_trip(Texts{"x", "y"});

  // A wrong element fails at its index; an object is not a set.
  auto wrong = decode_value<Texts>(*parse(R"(["a",1])"));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message, "invalid type: integer `1`, expected a string");
  EXPECT_EQ(wrong.error().path, "[1]");
  auto object = decode_value<Texts>(*parse(R"({"a":"b"})"));
  ASSERT_FALSE(object.has_value());
  EXPECT_EQ(object.error().message, "invalid type: map, expected a sequence");

  // Its schema is the array's.
  SchemaContext ctx;
  Json set_schema;
  Json list_schema;
  Codec<Texts>::schema(ctx, set_schema);
  Codec<std::vector<std::string>>::schema(ctx, list_schema);
  EXPECT_EQ(set_schema, list_schema);
}

TEST(Codec, ConsumedValueGivesItsStringsAway) {
  Json value = *parse(R"({"memo_id":"a memo id longer than a short string","items":[],"note":"n"})");
  auto request = decode_value<Request>(std::move(value));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->memo_id, "a memo id longer than a short string");
  EXPECT_EQ(request->note, "n");
  // Each alternative of an untagged union reads the value as it was: the first one's reading of `reason`,
  // before it fails for the missing `count`, takes nothing away from the second.
  auto outcome = decode_value<Outcome>(*parse(R"({"reason":"a reason longer than a short string"})"));
  ASSERT_TRUE(outcome.has_value());
  Json consumed = *parse(R"({"reason":"a reason longer than a short string"})");
  auto moved = decode_value<Outcome>(std::move(consumed));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(std::get<Reasoned>(*moved).reason, "a reason longer than a short string");
}

}  // namespace
}  // namespace quillet::core::json

namespace quillet::core::json {
namespace {

using namespace codec_test_types;

TEST(Codec, FieldlessAlternativeOfAUnionThatRefusesOtherMembers) {
  run_table<Controlled>({
      {R"({"control":{"kind":"halt"}})", ""},
      {R"({"control":["halt"]})", ""},
      {R"({"control":{"kind":"replace","markdown":"x"}})", ""},
      {R"({"control":{"kind":"halt","extra":1}})", "unknown field `extra`, there are no fields", "control"},
      {R"({"control":{"extra":1,"kind":"halt"}})", "unknown field `extra`, there are no fields", "control"},
      {R"({"control":["halt",1]})", "invalid length 1, expected 0 elements in sequence", "control"},
  });
}

TEST(Codec, ValueRulesTable) {
  run_table<Annotated>({
      {R"({"value":null})", ""},
      {R"({"value":[1,{"a":null}],"ratio":1,"flags":{"b":true,"a":false},"offset":-9223372036854775808,"on":true})",
       ""},
      {R"({})", "missing field `value`"},
      {R"({"value":1,"ratio":"1"})", "invalid type: string \"1\", expected f64", "ratio"},
      {R"({"value":1,"ratio":null})", "invalid type: null, expected f64", "ratio"},
      {R"({"value":1,"flags":[]})", "invalid type: sequence, expected a map", "flags"},
      {R"({"value":1,"flags":{"a":1}})", "invalid type: integer `1`, expected a boolean", "flags.a"},
      {R"({"value":1,"offset":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64", "offset"},
      {R"({"value":1,"offset":1.0})", "invalid type: floating point `1.0`, expected i64", "offset"},
      {R"({"value":1,"on":"\u0000\r\n\"\\é"})",
       "invalid type: string \"\\0\\r\\n\\\"\\\\é\", expected a boolean", "on"},
      {R"({"value":1,"on":100.0})", "invalid type: floating point `100.0`, expected a boolean", "on"},
      {R"({"value":1,"on":0.1})", "invalid type: floating point `0.1`, expected a boolean", "on"},
      {R"({"value":1,"on":1e300})", "invalid type: floating point `1e300`, expected a boolean", "on"},
      {R"({"value":1,"on":{}})", "invalid type: map, expected a boolean", "on"},
  });
  auto annotated = decode_value<Annotated>(*parse(R"({"value":null,"ratio":3})"));
  ASSERT_TRUE(annotated.has_value());
  EXPECT_TRUE(annotated->value.is_null());
  EXPECT_EQ(annotated->ratio, 3.0);
  EXPECT_EQ(write_compact(to_value(*annotated)), R"({"flags":{},"offset":0,"on":false,"ratio":3.0,"value":null})");
}

TEST(Codec, PositionalFormCountsThePositionOfTheMissingField) {
  // A defaulted field the array leaves out takes its default; the next required one is missing at its position.
  run_table<Spaced>({
      {R"(["a",3,"b"])", ""},
      {R"(["a"])", "invalid length 2, expected struct Spaced with 3 elements"},
      {R"([])", "invalid length 0, expected struct Spaced with 3 elements"},
      {R"(["a",3,"b",4])", "invalid length 4, expected fewer elements in array", ".",
       "invalid length 4, expected 3 elements in sequence", "trailing characters"},
  });
  run_table<Reasoned>({{R"([])", "invalid length 0, expected struct Reasoned with 1 element"}});
  // An optional field declared with a default counts as defaulted: its element may be left out.
  run_table<Trailing>({
      {R"(["x"])", ""},
      {R"(["x",null])", ""},
      {R"([])", "invalid length 0, expected struct Trailing with 2 elements"},
  });
  auto trailing = decode_value<Trailing>(*parse(R"(["x"])"));
  ASSERT_TRUE(trailing.has_value());
  EXPECT_FALSE(trailing->note.has_value());
}

// `levels` arrays, each holding the next.
Json arrays_inside_arrays(std::size_t levels) {
  Json value = Json::array();
  for (std::size_t k = 1; k < levels; ++k) {
    Json outer = Json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

// `links` records of the chain, each in the "next" list of the one before.
Json chain_of_links(std::size_t links) {
  Json value = Json{{"next", Json::array()}};
  for (std::size_t k = 1; k < links; ++k) {
    Json outer = Json{{"next", Json::array()}};
    outer["next"].push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

TEST(Codec, ValuesNestedDeeperThanTheLimitFailInEveryTreeMode) {
  struct Case {
    const char* name;
    Json value;
    bool fits;
  };
  // The limit counts arrays and objects from the root, as text does: 127 levels pass, 128 fail.
  // Built by moves only: a copy of a deep value would itself recurse.
  const auto with_details = [](std::size_t levels) {
    Json value = Json::object();
    value["reason"] = "r";
    value["details"] = arrays_inside_arrays(levels);
    return value;
  };
  const auto with_leftover = [](std::size_t levels) {
    Json value = Json::object();
    value["query"] = "q";
    value["offset"] = 1;
    value["zz"] = arrays_inside_arrays(levels);
    return value;
  };
  std::vector<Case> cases;
  cases.push_back({"any value at the limit", with_details(126), true});
  cases.push_back({"any value past the limit", with_details(127), false});
  cases.push_back({"any value far past the limit", with_details(100000), false});
  cases.push_back({"buffered leftover past the limit", with_leftover(127), false});
  cases.push_back({"records of their own type at the limit", chain_of_links(63), true});
  cases.push_back({"records of their own type past the limit", chain_of_links(64), false});
  cases.push_back({"records of their own type far past the limit", chain_of_links(50000), false});
  // A consumed value is measured before any of it is taken.
  auto consumed = decode_value<Rejected>(with_details(100000));
  ASSERT_FALSE(consumed.has_value());
  EXPECT_EQ(consumed.error().message, "recursion limit exceeded");
  EXPECT_EQ(consumed.error().path, "details");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Mode mode : {Mode::Value, Mode::Content}) {
      SCOPED_TRACE(mode_name(mode));
      std::optional<DecodeError> error;
      const auto keep = [&](const auto& result) {
        if (!result) error = result.error();
      };
      if (c.value.contains("next")) {
        keep(mode == Mode::Value ? decode_value<Chain>(c.value) : decode_content<Chain>(c.value));
      } else if (c.value.contains("query")) {
        keep(mode == Mode::Value ? decode_value<Listing>(c.value) : decode_content<Listing>(c.value));
      } else {
        keep(mode == Mode::Value ? decode_value<Rejected>(c.value) : decode_content<Rejected>(c.value));
      }
      if (c.fits) {
        EXPECT_FALSE(error.has_value()) << error->message;
      } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message, "recursion limit exceeded");
      }
    }
  }
}

}  // namespace
}  // namespace quillet::core::json
