// The built-in descriptor schema, loaded into every new registry. zel_new
// lives here, on the loader side: it makes a bare registry and loads the
// schema into it, so the registry unit never calls up into a codec.
#pragma once

#include <cstdint>

#include "proto.h"

// The built-in schema blob (generated data, see tools/).
extern const uint8_t zel_descriptor[];
extern const int32_t zel_descriptor_size;

// Loads zel_descriptor into a new registry. Called once, by zel_new.
void _zelB_init(zel_registry *registry);
