/*
 * Reads and writes JSON for optional values, vectors, string-keyed maps, pairs and tuples by
 * handing each element to its own element Codec, passing the same ReadContext down. Each reader
 * checks the JSON kind first and fails with invalid_type. It then fills `out` in place and returns
 * the first element's failure unchanged, keeping whatever was filled before that element. Writers
 * emit arrays and objects through the Writer's begin and end calls.
 */
#pragma once

// Codecs of std::optional, std::vector, std::map with string keys, and
// std::pair / std::tuple. Part of codec.h.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/json/codec_base.h"
#include "core/json/scalar_codecs.h"

namespace velmaris::json {

// null is empty; anything else reads as T, with T's texts ("an optional
// unsigned reads as its unsigned kind").
template <class T>
struct Codec<std::optional<T>> {
  static std::string_view expected() { return Codec<T>::expected(); }
  template <detail::Source V>
  static Status read(V& in, std::optional<T>& out, const ReadContext& context) {
    // null clears any value `out` already held. Otherwise emplace gives T's reader a
    // default-constructed T, as the Codec contract requires.
    if (in.is_null()) {
      out.reset();
      return Ok();
    }
    return Codec<T>::read(in, out.emplace(), context);
  }
  static void write(Writer& writer, const std::optional<T>& value) {
    if (value) {
      Codec<T>::write(writer, *value);
    } else {
      writer.null_value();
    }
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static std::string_view expected() { return "a sequence"; }
  template <detail::Source V>
  static Status read(V& in, std::vector<T>& out, const ReadContext& context) {
    if (!in.is_array()) return Err(invalid_type(in, expected()));
    auto& elements = in.as_array();
    out.clear();
    // Reserving the array's length avoids regrowth. A failure part-way leaves `out` holding the
    // elements read before it.
    out.reserve(elements.size());
    for (auto& element : elements) {
      if constexpr (std::is_same_v<T, bool>) {  // std::vector<bool> has no bool& to read into
        bool flag = false;
        if (Status status = Codec<T>::read(element, flag, context); !status) return status;
        out.push_back(flag);
      } else {
        if (Status status = Codec<T>::read(element, out.emplace_back(), context); !status) return status;
      }
    }
    return Ok();
  }
  static void write(Writer& writer, const std::vector<T>& values) {
    writer.begin_array();
    for (const auto& value : values) Codec<T>::write(writer, value);
    writer.end_array();
  }
};

// Read from an object in document order; where a key repeats, every value is
// checked and the last one is kept. Written in the map's (sorted) order.
template <class T>
struct Codec<std::map<std::string, T>> {
  static std::string_view expected() { return "a map"; }
  template <detail::Source V>
  static Status read(V& in, std::map<std::string, T>& out, const ReadContext& context) {
    if (!in.is_object()) return Err(invalid_type(in, expected()));
    out.clear();
    for (auto& member : in.as_object()) {
      // steal moves the key out only when V is a mutable Value. A repeated key finds its entry
      // already present, so the value is reset to T{} and the later value is read from scratch,
      // never merged into the earlier one. For example, {"a":[1],"a":[2]} ends with a = [2].
      auto [entry, inserted] = out.try_emplace(detail::steal(member.key));
      if (!inserted) entry->second = T{};
      if (Status status = Codec<T>::read(member.value, entry->second, context); !status) return status;
    }
    return Ok();
  }
  static void write(Writer& writer, const std::map<std::string, T>& values) {
    writer.begin_object();
    for (const auto& [key, value] : values) {
      writer.key(key);
      Codec<T>::write(writer, value);
    }
    writer.end_object();
  }
};

namespace detail {

// An array of exactly N values; "a tuple of size N".
template <class Tuple>
struct TupleCodec {
  static constexpr std::size_t kSize = std::tuple_size_v<Tuple>;

  static std::string_view expected() {
    // Built once per Tuple type on first use, so the returned view stays valid.
    static const std::string text = fmt::format("a tuple of size {}", kSize);
    return text;
  }

  template <Source V>
  static Status read(V& in, Tuple& out, const ReadContext& context) {
    if (!in.is_array()) return Err(invalid_type(in, expected()));
    auto& elements = in.as_array();
    Status status = Ok();
    // The fold over && reads elements 0, 1, ... in order and stops at the first that is missing or
    // fails, leaving its error in `status`. For example, a pair read from [1] reads element 0,
    // then element 1 finds 1 >= 1 and fails with invalid_length(1, "a tuple of size 2").
    const bool read_all = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ([&] {
        if (I >= elements.size()) {
          status = Err(invalid_length(elements.size(), expected()));
          return false;
        }
        status = Codec<std::tuple_element_t<I, Tuple>>::read(elements[I], std::get<I>(out), context);
        return status.has_value();
      }() && ...);
    }(std::make_index_sequence<kSize>{});
    if (!read_all) return status;
    // Only reached once all kSize elements have been read, so too many elements are reported after
    // the others. For example, [1,2,3] read as a pair fails here with invalid_length(3, "fewer
    // elements in array").
    if (elements.size() > kSize) return Err(invalid_length(elements.size(), "fewer elements in array"));
    return Ok();
  }

  static void write(Writer& writer, const Tuple& value) {
    writer.begin_array();
    std::apply(
        [&](const auto&... element) { (Codec<std::remove_cvref_t<decltype(element)>>::write(writer, element), ...); },
        value);
    writer.end_array();
  }
};

}  // namespace detail

template <class A, class B>
struct Codec<std::pair<A, B>> : detail::TupleCodec<std::pair<A, B>> {};

template <class... T>
struct Codec<std::tuple<T...>> : detail::TupleCodec<std::tuple<T...>> {};

}  // namespace velmaris::json
