// Test support: checks of a type declared on the codec, for the test of the module that declares it.
//
//   expect_round_trip(sample) checks that every member of a record is described (a member left out of the
//   declaration would be silently dropped by every reader and writer) and that the sample comes back the same
//   through each writer and reader: a JSON value read as a value, as buffered content and consumed, and the
//   written text read back. Give a sample whose members differ from their defaults, so that a member read into
//   the wrong place shows.
//   expect_names_round_trip<E>() does the same for every value of a unit enumeration.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>
#include <variant>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"

namespace quillet::test_support {

namespace codec_check {

// Converts to any member type, so that T{AnyMember{}, ...} tells how many members an aggregate has.
struct AnyMember {
  template <class U>
  operator U&() const&& noexcept;
};

template <class T, class... A>
constexpr std::size_t member_count() {
  if constexpr (requires { T{A{}..., AnyMember{}}; }) return member_count<T, A..., AnyMember>();
  else return sizeof...(A);
}

template <class T>
struct VariantSize : std::integral_constant<std::size_t, 0> {};
template <class... A>
struct VariantSize<std::variant<A...>> : std::integral_constant<std::size_t, sizeof...(A)> {};

}  // namespace codec_check

template <class T>
void expect_round_trip(const T& sample) {
  namespace json = core::json;
  SCOPED_TRACE(::testing::Message() << "round trip of " << typeid(T).name());
  if constexpr (json::DescribedRecord<T> && std::is_aggregate_v<T>) {
    EXPECT_EQ(codec_check::member_count<T>(), json::spec_of<T>().fields.size())
        << "every member of " << json::spec_of<T>().name << " is described";
  }
  if constexpr (json::DescribedUnion<T> && !json::DescribedAs<T, json::UntaggedSpec>) {
    EXPECT_EQ(codec_check::VariantSize<T>::value, json::spec_of<T>().alternatives.size())
        << "every alternative of " << json::spec_of<T>().name << " is described";
  }
  const std::string text = json::to_text(sample);
  const json::Json value = json::to_value(sample);

  auto from_text = json::decode_text<T>(text);
  ASSERT_TRUE(from_text.has_value()) << text << ": " << from_text.error().message;
  EXPECT_EQ(json::to_text(*from_text), text);

  auto from_value = json::decode_value<T>(value);
  ASSERT_TRUE(from_value.has_value()) << json::write_compact(value) << ": " << from_value.error().message;
  EXPECT_EQ(json::to_text(*from_value), text);

  auto from_content = json::decode_content<T>(value);
  ASSERT_TRUE(from_content.has_value()) << json::write_compact(value) << ": " << from_content.error().message;
  EXPECT_EQ(json::to_text(*from_content), text);

  json::Json consumed = value;
  auto moved = json::decode_value<T>(std::move(consumed));
  ASSERT_TRUE(moved.has_value()) << moved.error().message;
  EXPECT_EQ(json::to_text(*moved), text);
  EXPECT_TRUE(json::json_equal(json::to_value(*moved), value));
}

template <class E>
void expect_names_round_trip() {
  namespace json = core::json;
  const auto& names = json::spec_of<E>().names;
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    auto value = json::from_name<E>(names[k]);
    ASSERT_TRUE(value.has_value()) << value.error();
    EXPECT_EQ(static_cast<std::size_t>(*value), k);
    expect_round_trip(*value);
  }
}

}  // namespace quillet::test_support
