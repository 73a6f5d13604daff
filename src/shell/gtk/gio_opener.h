#pragma once

// The desktop's default handler through GIO. A "file://" target becomes a
// proper file URI of its path (g_filename_to_uri, which percent-encodes it);
// every target is launched with g_app_info_launch_default_for_uri. No shell,
// no program chosen by the page.

#include <string>

#include "core/result.h"
#include "shell/plugins/services.h"

namespace velmaris::shell::gtk {

// The URI handed to GIO for a target the opener rule admitted. Fails with
// GLib's message when a file path cannot be made into a URI.
Result<std::string> launch_uri_for(const std::string& target);

class GioOpener final : public SystemOpener {
 public:
  // Fails with GIO's message (no handler, or the handler failed to start).
  Status open(const std::string& target) override;
};

}  // namespace velmaris::shell::gtk
