#pragma once

// The contract between the hosts and the page-side shell API (ui/src/shell).
//
// Desktop host (`velmaris`): before any script of the page runs, and only in
// documents of our own origin `velmaris://localhost`, the host injects the
// bridge script, which defines one frozen, non-writable global:
//
//   window.__VELMARIS__ = {
//     os: "linux",
//     // Sends one call. `args` is a plain object (sent as JSON; omitted or
//     // undefined means {}) or a Uint8Array/ArrayBuffer (sent as a byte
//     // payload). Resolves with the command's parsed JSON answer; rejects with
//     // the rejection text (a string) unchanged. Names beginning "plugin:"
//     // go through the ACL to the shell's plug-ins; all others to the
//     // program's commands.
//     invoke(name: string, args?: object | Uint8Array | ArrayBuffer): Promise<unknown>,
//     // Calls `handler(payload)` for every event `event` that reaches the
//     // page (native events such as "scan-progress", and those emitted by the
//     // page through "plugin:event|emit"). Returns a function that removes
//     // the handler.
//     listen(event: string, handler: (payload: unknown) => void): () => void,
//   };
//
// The invoke key lives only inside the bridge script's closure: the page never
// sees it and needs none. Replies travel over WebKit's script-message-with-
// reply channel; events are delivered by the host evaluating a function of the
// bridge in the page. The host also injects, after the bridge, the dialog page
// script (window.alert → "plugin:dialog|message" without awaiting;
// window.confirm → a promise of "plugin:dialog|confirm", which the ACL
// refuses) and the opener's click script (a click on an `a target="_blank"`
// whose href starts with "http://", "https://", "mailto:" or "tel:" calls
// "plugin:shell|open" {path: href} and cancels the default action).
//
// Web host (`velmaris-web`): nothing is injected. The page takes the key from
// the URL fragment (#key=…), calls POST /ipc/<encodeURIComponent(name)> with
// the header X-Velmaris-Key and a JSON body, and listens on
// GET /events?key=… (EventSource). "plugin:" names take the same road as
// above (same ACL, same plug-in answers), so the page needs no second code
// path for them. Since nothing is injected there, the page itself installs
// the opener's click behaviour and the window.alert/window.confirm
// replacements described above when it runs under velmaris-web, and
// setTitle sets document.title there (under the desktop bridge it calls
// "plugin:window|set_title").
//
// Plug-in commands the page may call, with their arguments and answers (the
// same in both hosts, except where a host cannot act):
//
//   plugin:dialog|message {message, title?, kind?: "info"|"warning"|"error",
//                          buttons?: "Ok"|"OkCancel"|"YesNo"}
//       without `buttons` (or "Ok"): an alert; answers null.
//       with "YesNo"/"OkCancel": a question; answers true (Yes/OK) or false.
//   plugin:dialog|open {title?, defaultPath?, directory?: bool,
//                       multiple?: bool, filters?: [{name, extensions: [..]}]}
//       answers null (cancelled), a path string, or an array of paths when
//       `multiple` is true.
//   plugin:dialog|save {title?, defaultPath?, filters?}  answers null or a path.
//   plugin:shell|open {path}  answers null; a target that the opener rule
//       refuses is rejected with "Scoped command argument at position 0 was
//       found, but failed regex validation {rule}".
//   plugin:process|exit {code?: integer}, plugin:process|restart {}
//   plugin:event|listen {event, handler: integer} → an event id (integer);
//   plugin:event|unlisten {event, eventId} → null;
//   plugin:event|emit {event, payload?}, plugin:event|emit_to {target, event,
//       payload?} → null; the payload reaches every listener of the page.
//   plugin:window|set_title {value} → null (and the window queries).
//   plugin:app|name / version / identifier → "Velmaris" / "0.7.2" /
//       "com.velmaris.app".
//
// Under velmaris-web, dialogs answer from the test queue (POST /test/dialog)
// or leave the asking to the page, and the opener, process and updater calls
// are not performed (with the test routes, VELMARIS_TEST_HOOKS=1, they are
// recorded: GET /test/recorded).

#include <string_view>

namespace velmaris::shell {

// The bridge's operating-system name.
inline constexpr std::string_view kBridgeOs = "linux";

// The name of the script-message handler the bridge posts calls to.
inline constexpr std::string_view kBridgeChannel = "velmaris_ipc";

}  // namespace velmaris::shell
