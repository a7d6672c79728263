// Registration of serialized FileDescriptorSets (zel_register, declared in
// zel.h). Nothing else is shared with other units.
#pragma once

#include "zel.h"
