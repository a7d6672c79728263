#include "varint.h"
