#pragma once

// Binds command handlers to the rows of the catalogue.
//
//   registry.bind<command::delete_scan>(&delete_scan);
//
// A handler is a function (or a lambda without captures' templates) returning
// Result<R>, whose parameters are exactly the row's parameter types (each may
// be taken by value or by const reference), optionally preceded by
// `const CommandContext&`. Anything else fails to compile. R is written as
// compact JSON; Result<void> answers `null`.
//
// A catalogue name with no handler bound is unknown to `find`, like a name
// outside the catalogue.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/json/codec.h"
#include "core/json/read_error.h"
#include "core/result.h"
#include "ipc/catalogue.h"
#include "ipc/command_context.h"
#include "ipc/ipc_call.h"

namespace velmaris::ipc {

// A bound command: decodes the call's arguments, runs the handler and writes
// its result. Throws only what the handler throws.
struct BoundCommand {
  std::string_view name;
  Runs runs;
  std::function<Result<std::string>(const IpcArgs&, const CommandContext&)> invoke;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Return = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R(A...)> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};

template <class Tuple>
struct Decayed;
template <class... A>
struct Decayed<std::tuple<A...>> {
  using type = std::tuple<std::remove_cvref_t<A>...>;
};

template <class Tuple>
struct StartsWithContext : std::false_type {};
template <class First, class... Rest>
struct StartsWithContext<std::tuple<First, Rest...>>
    : std::is_same<std::remove_cvref_t<First>, CommandContext> {};

template <class Tuple>
struct WithoutContext {
  using type = Tuple;
};
template <class First, class... Rest>
struct WithoutContext<std::tuple<First, Rest...>> {
  using type = std::tuple<Rest...>;
};

template <class T>
struct ResultValue;
template <class T>
struct ResultValue<Result<T>> {
  using type = T;
};

// The reason texts of argument errors.
std::string missing_key_reason(std::string_view command, std::string_view key);
std::string bytes_payload_reason(std::string_view command, std::string_view key);
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

template <class T>
Result<T> decode_param(json::Value& root, std::string_view command, std::string_view key) {
  json::Value* value = root.find(key);
  if (value == nullptr) {
    if constexpr (IsOptional<T>::value) {
      return T{};
    } else {
      return Err(invalid_args(key, command, missing_key_reason(command, key)));
    }
  }
  // Each key is read once, so its strings and lists can be moved out.
  Result<T> decoded = json::read<T>(std::move(*value));
  if (!decoded) return Err(invalid_args(key, command, decoded.error()));
  return decoded;
}

// Decodes every parameter in order; the first failure ends decoding. A
// command without parameters reads nothing (whatever it was sent); any other
// fails on its first key when the arguments are a byte payload or JSON that
// is not an object ("invalid type: sequence, expected a map").
template <class Row, std::size_t... I>
Result<typename Row::Params> decode_params(const IpcArgs& args, std::index_sequence<I...>) {
  using Params = typename Row::Params;
  if constexpr (sizeof...(I) == 0) {
    return Params{};
  } else {
    if (std::holds_alternative<BytesPayload>(args)) {
      return Err(invalid_args(Row::kKeys[0], Row::kName, bytes_payload_reason(Row::kName, Row::kKeys[0])));
    }
    Result<json::Value> root = json::parse(std::get<JsonArgs>(args).text);
    if (!root) return Err(root.error());
    // The arguments are one object: any other value would read as an object
    // without keys, so a command whose parameters are all optional would run
    // on values the caller never sent.
    if (!root->is_object()) {
      return Err(invalid_args(Row::kKeys[0], Row::kName, json::invalid_type(*root, "a map")));
    }
    std::tuple<std::optional<std::tuple_element_t<I, Params>>...> decoded;
    std::string error;
    // Fold over the parameters in order, stopping at the first failure.
    const bool ok = ([&] {
      auto param = decode_param<std::tuple_element_t<I, Params>>(*root, Row::kName, Row::kKeys[I]);
      if (!param) {
        error = std::move(param.error());
        return false;
      }
      std::get<I>(decoded).emplace(std::move(*param));
      return true;
    }() && ...);
    if (!ok) return Err(std::move(error));
    return Params{std::move(*std::get<I>(decoded))...};
  }
}

template <class T>
std::string write_result(Result<T>& result) {
  if constexpr (std::is_void_v<T>) {
    return "null";
  } else {
    return json::write_compact(*result);
  }
}

}  // namespace detail

class Registry {
 public:
  template <class Row, class Handler>
  void bind(Handler handler) {
    using Sig = detail::Signature<std::remove_pointer_t<std::decay_t<Handler>>>;
    using HandlerArgs = typename detail::Decayed<typename Sig::Args>::type;
    constexpr bool kTakesContext = detail::StartsWithContext<HandlerArgs>::value;
    using HandlerParams = std::conditional_t<kTakesContext, typename detail::WithoutContext<HandlerArgs>::type, HandlerArgs>;
    static_assert(std::is_same_v<HandlerParams, typename Row::Params>,
                  "the handler's parameter types differ from the command's row in the catalogue");
    using Value = typename detail::ResultValue<typename Sig::Return>::type;

    BoundCommand bound{Row::kName, Row::kRuns, [handler](const IpcArgs& args, const CommandContext& context)
                                                   -> Result<std::string> {
      constexpr std::size_t kCount = std::tuple_size_v<typename Row::Params>;
      Result<typename Row::Params> params = detail::decode_params<Row>(args, std::make_index_sequence<kCount>{});
      if (!params) return Err(std::move(params.error()));
      Result<Value> result = [&] {
        if constexpr (kTakesContext) {
          return std::apply([&](auto&&... p) { return handler(context, std::move(p)...); }, std::move(*params));
        } else {
          return std::apply([&](auto&&... p) { return handler(std::move(p)...); }, std::move(*params));
        }
      }();
      if (!result) return Err(std::move(result.error()));
      return detail::write_result(result);
    }};
    commands_.insert_or_assign(Row::kName, std::move(bound));
  }

  // The bound command of exactly this name (byte for byte), or nullptr.
  const BoundCommand* find(std::string_view name) const;

 private:
  std::unordered_map<std::string_view, BoundCommand> commands_;
};

}  // namespace velmaris::ipc
