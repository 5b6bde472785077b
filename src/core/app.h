#pragma once

#include "core/services.h"
#include "core/settings.h"
#include "core/tables.h"

namespace veka {

// Everything a screen may use, passed by reference; there are no globals.
struct App {
  explicit App(Machine& machine) : services(machine) {}

  Services services;
  Settings settings;
  Tables tables;
  // The entry shown in inverse colours, shared by every menu.
  int highlighted = 0;
};

}  // namespace veka
