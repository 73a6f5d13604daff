// velmaris-asset-gen DIST OUTPUT: writes the asset table source for the
// interface build in DIST to OUTPUT (through a temporary file and a rename).

#include <fmt/format.h>

#include <cstdio>
#include <fstream>

#include "shell/assets/asset_collector.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: velmaris-asset-gen DIST OUTPUT\n");
    return 2;
  }
  auto assets = velmaris::shell::collect_assets(argv[1]);
  if (!assets) {
    fmt::print(stderr, "velmaris-asset-gen: {}\n", assets.error());
    return 1;
  }
  const std::string source = velmaris::shell::asset_table_source(*assets);
  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) {
      fmt::print(stderr, "velmaris-asset-gen: cannot write {}\n", temporary);
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    fmt::print(stderr, "velmaris-asset-gen: cannot write {}\n", argv[2]);
    return 1;
  }
  return 0;
}
