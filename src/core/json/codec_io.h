// Entry points of the typed codec that produce JSON values, JSON text and schema documents, and the
// normalisation of operation arguments. Include this where records are written, not in record headers.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"
#include "core/json/schema.h"
#include "core/json/write.h"

namespace quillet::core::json {

// T as a JSON value (object members sorted by key).
template <class T>
Json to_value(const T& v) {
  Json out;
  Codec<T>::to_value(v, out);
  return out;
}

// T as compact JSON text, record members in declaration order (a union's tag first).
template <class T>
std::string to_text(const T& v) {
  TextWriter w;
  Codec<T>::write(v, w);
  return w.take();
}

// The root schema document of the named type T, with the root options T declares.
template <class T>
Json root_schema(SchemaSettings settings = {}) {
  SchemaContext ctx(settings);
  const NamedSpec& named = Codec<T>::named();
  return ctx.root(
      named.identity, named.name,
      [&ctx] {
        Json body;
        Codec<T>::schema_body(ctx, body);
        return body;
      },
      named.root_self_reference, named.root_adds_object_type);
}

}  // namespace quillet::core::json
