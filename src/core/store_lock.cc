/*
 * Hands out one mutex per store path from a registry that only grows, so a mutex keeps its address
 * for the rest of the process.
 */
#include "core/store_lock.h"

#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace velmaris {
namespace {

std::string store_key(const std::filesystem::path& store) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(store, error);
  // If absolute() fails, the path is keyed as given, so its spellings may then map to different
  // mutexes.
  if (error) absolute = store;
  return absolute.lexically_normal().string();
}

}  // namespace

std::unique_lock<std::mutex> lock_store(const std::filesystem::path& store) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> registry;

  std::mutex* store_mutex;
  {
    std::lock_guard lock(registry_mutex);
    auto& slot = registry[store_key(store)];
    if (!slot) slot = std::make_unique<std::mutex>();
    store_mutex = slot.get();
  }
  return std::unique_lock<std::mutex>(*store_mutex);
}

}  // namespace velmaris
