#pragma once

// Codecs of the types declared with record.h: records, enumerations and
// enumerations with data. Part of codec.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/json/codec_base.h"
#include "core/json/scalar_codecs.h"

namespace velmaris::json {
namespace detail {

// ---- Records --------------------------------------------------------------

template <class T>
inline constexpr auto kRecordInfo = velmaris_json_record(static_cast<const T*>(nullptr));

template <class T>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(kRecordInfo<T>.fields)>;

template <class T>
inline constexpr auto kRecordKeys = std::apply(
    [](const auto&... field) { return std::array<std::string_view, sizeof...(field)>{field.key...}; },
    kRecordInfo<T>.fields);

template <class T, std::size_t I>
using FieldType = std::remove_cvref_t<decltype(std::declval<T&>().*(std::get<I>(kRecordInfo<T>.fields).member))>;

template <class T, Source V, std::size_t I>
Status read_field(V& in, T& out, const ReadContext& context) {
  return Codec<FieldType<T, I>>::read(in, out.*(std::get<I>(kRecordInfo<T>.fields).member), context);
}

template <class T, Source V>
using FieldReader = Status (*)(V&, T&, const ReadContext&);

// One reader per field, indexed by declaration position.
template <class T, Source V>
inline constexpr auto kFieldReaders = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<FieldReader<T, V>, sizeof...(I)>{&read_field<T, V, I>...};
}(std::make_index_sequence<kFieldCount<T>>{});

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// The declared field named `key`, or kNoField. Fields usually come in
// declaration order, so the search starts after the previous match.
template <std::size_t N>
std::size_t match_field(const std::array<std::string_view, N>& keys, std::string_view key, std::size_t hint) {
  for (std::size_t step = 0; step < N; ++step) {
    std::size_t index = hint + step;
    if (index >= N) index -= N;
    if (keys[index] == key) return index;
  }
  return kNoField;
}

// After the present fields: an absent optional field is empty, an absent
// required one is the error, in declaration order.
template <class T, std::size_t N>
Status finish_absent_fields(const std::array<std::size_t, N>& found_at, T& out) {
  Status status = Ok();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)([&] {
      if (found_at[I] != kNoField) return true;
      if constexpr (is_optional_v<FieldType<T, I>>) {
        (out.*(std::get<I>(kRecordInfo<T>.fields).member)).reset();
        return true;
      } else {
        status = Err(missing_field(kRecordKeys<T>[I]));
        return false;
      }
    }() && ...);
  }(std::make_index_sequence<N>{});
  return status;
}

// A record from an object. Under kLastWins each field is read from its last
// occurrence, at the position of its first (as an ordered map keeps a
// replaced key); under kFail every member is read in document order and a
// second occurrence of a field fails.
template <class T, class Members>
Status read_record_object(Members& members, T& out, const ReadContext& context) {
  using V = std::conditional_t<std::is_const_v<Members>, const Value, Value>;
  constexpr std::size_t kCount = kFieldCount<T>;
  const auto& keys = kRecordKeys<T>;
  const auto& readers = kFieldReaders<T, V>;
  std::array<std::size_t, kCount> found_at;
  found_at.fill(kNoField);
  std::size_t hint = 0;
  if (context.duplicates == DuplicateKeys::kFail) {
    for (std::size_t position = 0; position < members.size(); ++position) {
      auto& member = members[position];
      const std::size_t field = match_field(keys, member.key, hint);
      if (field == kNoField) continue;
      hint = field + 1;
      if (found_at[field] != kNoField) return Err(duplicate_field(keys[field]));
      found_at[field] = position;
      if (Status status = readers[field](member.value, out, context); !status) return status;
    }
  } else {
    std::array<std::size_t, kCount> first_seen_order;
    std::size_t present = 0;
    for (std::size_t position = 0; position < members.size(); ++position) {
      const std::size_t field = match_field(keys, members[position].key, hint);
      if (field == kNoField) continue;
      hint = field + 1;
      if (found_at[field] == kNoField) first_seen_order[present++] = field;
      found_at[field] = position;
    }
    for (std::size_t i = 0; i < present; ++i) {
      const std::size_t field = first_seen_order[i];
      if (Status status = readers[field](members[found_at[field]].value, out, context); !status) return status;
    }
  }
  return finish_absent_fields(found_at, out);
}

// How a length error names the record: "struct X", or "struct variant E::X"
// for the fields of an enumeration's variant.
struct RecordLabel {
  std::string_view kind;   // "struct " or "struct variant "
  std::string_view owner;  // the enumeration, or empty
  std::string_view name;

  std::string text() const {
    std::string label(kind);
    if (!owner.empty()) {
      label += owner;
      label += "::";
    }
    label += name;
    return label;
  }
};

// A record from an array of exactly one value per field, in declaration
// order. Values are checked before the length.
template <class T, class Elements>
Status read_record_array(Elements& elements, T& out, const ReadContext& context, const RecordLabel& label) {
  using V = std::conditional_t<std::is_const_v<Elements>, const Value, Value>;
  constexpr std::size_t kCount = kFieldCount<T>;
  const auto& readers = kFieldReaders<T, V>;
  const std::size_t given = elements.size();
  for (std::size_t field = 0; field < kCount && field < given; ++field) {
    if (Status status = readers[field](elements[field], out, context); !status) return status;
  }
  if (given < kCount) return Err(invalid_length_of(given, label.text(), kCount));
  if (given > kCount) return Err(invalid_length(given, "fewer elements in array"));
  return Ok();
}

template <class T, Source V>
Status read_record(V& in, T& out, const ReadContext& context, const RecordLabel& label) {
  if (in.is_object()) return read_record_object(in.as_object(), out, context);
  if (in.is_array()) return read_record_array(in.as_array(), out, context, label);
  return Err(invalid_type(in, kRecordInfo<T>.expected));
}

template <class T>
void write_record(Writer& writer, const T& value) {
  writer.begin_object();
  std::apply(
      [&](const auto&... field) {
        ((writer.key(field.key),
          Codec<std::remove_cvref_t<decltype(value.*(field.member))>>::write(writer, value.*(field.member))),
         ...);
      },
      kRecordInfo<T>.fields);
  writer.end_object();
}

// ---- Enumerations ---------------------------------------------------------

inline constexpr std::string_view kEnumExpected = "string or map";

template <std::size_t N>
std::size_t find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return i;
  }
  return kNoField;
}

// The one member of an object that names a variant: {"Weekly": {...}}. An
// object without members, or with members of more than one key, fails; under
// kLastWins a repeated key counts once, with its last value.
template <class Members>
auto* single_member(Members& members, const ReadContext& context) {
  using MemberPtr = decltype(&members[0]);
  if (members.empty()) return MemberPtr{nullptr};
  if (members.size() > 1) {
    if (context.duplicates == DuplicateKeys::kFail) return MemberPtr{nullptr};
    for (const auto& member : members) {
      if (member.key != members.front().key) return MemberPtr{nullptr};
    }
  }
  return &members.back();
}

inline constexpr std::string_view kSingleKey = "map with a single key";

template <class T>
inline constexpr auto kEnumInfo = velmaris_json_enum(static_cast<const T*>(nullptr));

template <class T>
inline constexpr auto kVariantInfo = velmaris_json_variant(static_cast<const T*>(nullptr));

// A variant without fields named in an object carries null.
inline Status check_unit_content(const Value& content) {
  if (!content.is_null()) return Err(invalid_type(content, "unit"));
  return Ok();
}

template <class T, Source V, std::size_t I>
Status read_alternative(V* content, T& out, const ReadContext& context) {
  using Alternative = std::variant_alternative_t<I, typename T::variant_type>;
  if constexpr (Record<Alternative>) {
    if (content == nullptr) return Err(invalid_type_text("unit variant", "struct variant"));
    Alternative& value = out.template emplace<I>();
    if (content->is_object()) return read_record_object(content->as_object(), value, context);
    if (content->is_array()) {
      const RecordLabel label{"struct variant ", kVariantInfo<T>.name, kVariantInfo<T>.names[I]};
      return read_record_array(content->as_array(), value, context, label);
    }
    return Err(invalid_type(*content, "struct variant"));
  } else {
    static_assert(std::is_empty_v<Alternative>,
                  "an alternative of VELMARIS_VARIANT is a record or an empty struct (a variant without fields)");
    if (content != nullptr) {
      if (Status status = check_unit_content(*content); !status) return status;
    }
    out.template emplace<I>();
    return Ok();
  }
}

template <class T, Source V>
using AlternativeReader = Status (*)(V*, T&, const ReadContext&);

template <class T, Source V>
inline constexpr auto kAlternativeReaders = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<AlternativeReader<T, V>, sizeof...(I)>{&read_alternative<T, V, I>...};
}(std::make_index_sequence<std::variant_size_v<typename T::variant_type>>{});

}  // namespace detail

template <class T>
  requires detail::Record<T>
struct Codec<T> {
  static std::string_view expected() { return detail::kRecordInfo<T>.expected; }
  template <detail::Source V>
  static Status read(V& in, T& out, const ReadContext& context) {
    const detail::RecordLabel label{"struct ", {}, detail::kRecordInfo<T>.name};
    if constexpr (detail::RejectsRepeatedFields<T>) {
      return detail::read_record(in, out, ReadContext{DuplicateKeys::kFail}, label);
    } else {
      return detail::read_record(in, out, context, label);
    }
  }
  static void write(Writer& writer, const T& value) { detail::write_record(writer, value); }
};

// From the string of a wire name, or from {"Name": null}.
template <class T>
  requires detail::Enum<T>
struct Codec<T> {
  static std::string_view expected() { return detail::kEnumExpected; }
  template <detail::Source V>
  static Status read(V& in, T& out, const ReadContext& context) {
    const auto& info = detail::kEnumInfo<T>;
    std::string_view name;
    const Value* content = nullptr;
    if (in.is_string()) {
      name = in.as_string();
    } else if (in.is_object()) {
      const auto* member = detail::single_member(in.as_object(), context);
      if (member == nullptr) return Err(invalid_map_value(detail::kSingleKey));
      name = member->key;
      content = &member->value;
    } else {
      return Err(invalid_type(in, expected()));
    }
    const std::size_t index = detail::find_name(info.names, name);
    if (index == detail::kNoField) return Err(unknown_variant(name, info.names));
    if (content != nullptr) {
      if (Status status = detail::check_unit_content(*content); !status) return status;
    }
    out = info.values[index];
    return Ok();
  }
  static void write(Writer& writer, T value) {
    const auto& info = detail::kEnumInfo<T>;
    for (std::size_t i = 0; i < info.values.size(); ++i) {
      if (info.values[i] == value) return writer.string_value(info.names[i]);
    }
    writer.null_value();
  }
};

// From the string of a variant without fields, or from {"Name": content}:
// the fields of a variant with fields (object or array form), or null for one
// without.
template <class T>
  requires detail::DataEnum<T>
struct Codec<T> {
  static std::string_view expected() { return detail::kEnumExpected; }
  template <detail::Source V>
  static Status read(V& in, T& out, const ReadContext& context) {
    const auto& info = detail::kVariantInfo<T>;
    std::string_view name;
    V* content = nullptr;
    if (in.is_string()) {
      name = in.as_string();
    } else if (in.is_object()) {
      auto* member = detail::single_member(in.as_object(), context);
      if (member == nullptr) return Err(invalid_map_value(detail::kSingleKey));
      name = member->key;
      content = &member->value;
    } else {
      return Err(invalid_type(in, expected()));
    }
    const std::size_t index = detail::find_name(info.names, name);
    if (index == detail::kNoField) return Err(unknown_variant(name, info.names));
    return detail::kAlternativeReaders<T, V>[index](content, out, context);
  }
  static void write(Writer& writer, const T& value) {
    const auto& info = detail::kVariantInfo<T>;
    const std::size_t index = value.index();
    const bool written = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ((index == I ? (write_alternative<I>(writer, std::get<I>(value), info.names[I]), true) : false) || ...);
    }(std::make_index_sequence<std::variant_size_v<typename T::variant_type>>{});
    if (!written) writer.null_value();  // valueless after a failed assignment
  }

 private:
  template <std::size_t I, class Alternative>
  static void write_alternative(Writer& writer, const Alternative& alternative, std::string_view name) {
    if constexpr (detail::Record<Alternative>) {
      writer.begin_object();
      writer.key(name);
      detail::write_record(writer, alternative);
      writer.end_object();
    } else {
      writer.string_value(name);
    }
  }
};

}  // namespace velmaris::json
