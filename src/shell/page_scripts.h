#pragma once

// The scripts the desktop host injects at document start into documents of
// its own origin, in this order: the bridge (window.__VELMARIS__, see
// bridge_contract.h), the dialog plug-in's page script, the opener's click
// script. Each script does nothing outside `velmaris://localhost`.

#include <string>
#include <string_view>

namespace velmaris::shell {

// The bridge script with the operating-system name, the channel's name and
// the run's invoke key filled in (as JSON string literals). Composed once per
// run.
std::string compose_bridge_script(std::string_view invoke_key);

// window.alert → "plugin:dialog|message" {message} without waiting for it;
// window.confirm → the promise of "plugin:dialog|confirm" {message}.
std::string_view dialog_page_script();

// A click whose nearest enclosing `a` has target "_blank" and an href that
// starts with "http://", "https://", "mailto:" or "tel:" calls
// "plugin:shell|open" {path: href} and cancels the click's default action.
std::string_view opener_page_script();

// The script the host evaluates to hand one event to the page's listeners;
// `payload_json` must be JSON text.
std::string event_delivery_script(std::string_view event, std::string_view payload_json);

}  // namespace velmaris::shell
