#pragma once

// Owning pointer for a GObject reference (g_object_unref on release).

#include <glib-object.h>

#include <memory>

namespace velmaris::shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace velmaris::shell::gtk
