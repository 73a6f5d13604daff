#pragma once

// velmaris-web's page and assets from the embedded interface: "/" is the
// start page, every other path must equal an asset's path exactly. Every
// answer carries the content security policy.

#include "shell/assets/asset_table.h"
#include "shell/web/web_asset.h"

namespace velmaris::shell::web {

// `provider` must outlive the lookup. A body that fails to decompress (a
// build fault) answers like a missing asset.
AssetLookup embedded_asset_lookup(const AssetProvider& provider);

}  // namespace velmaris::shell::web
