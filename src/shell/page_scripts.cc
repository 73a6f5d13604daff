/*
 * Builds the scripts injected into the page and the snippet that hands an event to it. The bridge
 * template gets its three placeholders replaced by JSON string literals. The dialog and opener
 * scripts are fixed text that starts from window.__VELMARIS__, so they return at once where the
 * bridge did not install itself. Events reach the page through window.__VELMARIS_EVENT__, which
 * the bridge defines as its deliver function; deliver copies each listener set before calling and
 * logs a listener's exception, so one failing or unsubscribing listener does not stop the others.
 */
#include "shell/page_scripts.h"

#include <nlohmann/json.hpp>

#include "shell/bridge_contract.h"

namespace velmaris::shell {
namespace {

// Placeholders: __VELMARIS_OS__, __VELMARIS_CHANNEL__, __VELMARIS_KEY__.
// The functions the bridge relies on are captured before any page script
// runs, so the page cannot intercept the key by replacing them.
constexpr std::string_view kBridgeTemplate = R"JS((function () {
  "use strict";
  if (window.location.protocol !== "velmaris:" || window.location.host !== "localhost") return;
  if (Object.prototype.hasOwnProperty.call(window, "__VELMARIS__")) return;
  var key = __VELMARIS_KEY__;
  var handler = window.webkit.messageHandlers[__VELMARIS_CHANNEL__];
  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var fromCharCode = String.fromCharCode;
  var base64 = window.btoa.bind(window);
  var listeners = new Map();

  function toBase64(bytes) {
    var text = "";
    for (var i = 0; i < bytes.length; i++) text += fromCharCode(bytes[i]);
    return base64(text);
  }

  function invoke(name, args) {
    var message = { key: key, name: String(name) };
    if (args instanceof ArrayBuffer) args = new Uint8Array(args);
    if (args instanceof Uint8Array) {
      message.bytes = toBase64(args);
    } else {
      message.args = stringify(args === undefined ? {} : args);
    }
    return post(stringify(message)).then(function (reply) {
      var answer = parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }

  function listen(event, handler) {
    var set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
    }
    set.add(handler);
    return function () {
      set.delete(handler);
    };
  }

  function deliver(event, payload) {
    var set = listeners.get(event);
    if (!set) return;
    Array.from(set).forEach(function (handler) {
      try {
        handler(payload);
      } catch (error) {
        console.warn(error);
      }
    });
  }

  Object.defineProperty(window, "__VELMARIS__", {
    value: Object.freeze({ os: __VELMARIS_OS__, invoke: invoke, listen: listen }),
  });
  Object.defineProperty(window, "__VELMARIS_EVENT__", { value: deliver });
})();
)JS";

// alert becomes a call that returns at once and only logs a failure; confirm returns the call's
// promise instead of a boolean, so page code must wait on it.
constexpr std::string_view kDialogScript = R"JS((function () {
  "use strict";
  var bridge = window.__VELMARIS__;
  if (!bridge) return;
  function text(message) {
    return message === undefined ? "" : String(message);
  }
  window.alert = function (message) {
    bridge.invoke("plugin:dialog|message", { message: text(message) }).catch(function (error) {
      console.warn(error);
    });
  };
  window.confirm = function (message) {
    return bridge.invoke("plugin:dialog|confirm", { message: text(message) });
  };
})();
)JS";

// Only anchors with target "_blank" and one of the four listed schemes are diverted to the opener;
// every other click keeps its default action. The listener is attached to document.body after
// DOMContentLoaded when the script runs before the body exists.
constexpr std::string_view kOpenerScript = R"JS((function () {
  "use strict";
  var bridge = window.__VELMARIS__;
  if (!bridge) return;
  var schemes = ["http://", "https://", "mailto:", "tel:"];
  function onClick(event) {
    var element = event.target;
    while (element && !(element.matches && element.matches("a"))) element = element.parentElement;
    if (!element) return;
    var href = element.href;
    if (!href || element.target !== "_blank") return;
    if (!schemes.some(function (scheme) { return href.startsWith(scheme); })) return;
    event.preventDefault();
    bridge.invoke("plugin:shell|open", { path: href }).catch(function (error) {
      console.warn(error);
    });
  }
  function install() {
    document.body.addEventListener("click", onClick);
  }
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", install);
  } else {
    install();
  }
})();
)JS";

// The search resumes after the inserted value, so a value that itself contains the placeholder is
// not replaced again and the loop ends.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// Serialising through JSON quotes and escapes the text, so a value with quotes or backslashes
// stays a single string literal in the script.
std::string js_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace

std::string compose_bridge_script(std::string_view invoke_key) {
  std::string script(kBridgeTemplate);
  replace_all(script, "__VELMARIS_OS__", js_string(kBridgeOs));
  replace_all(script, "__VELMARIS_CHANNEL__", js_string(kBridgeChannel));
  // The key becomes a literal inside the bridge's closure; page code reaches it only through
  // invoke, which adds it to each message.
  replace_all(script, "__VELMARIS_KEY__", js_string(invoke_key));
  return script;
}

std::string_view dialog_page_script() { return kDialogScript; }

std::string_view opener_page_script() { return kOpenerScript; }

std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
  // The guard turns the call into nothing in documents where the bridge did not define the
  // delivery function; payload_json is inserted unescaped, which is why it must already be JSON
  // text.
  return "window.__VELMARIS_EVENT__ && window.__VELMARIS_EVENT__(" + js_string(event) + ", " +
         std::string(payload_json) + ");";
}

}  // namespace velmaris::shell
