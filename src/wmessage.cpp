#include "wmessage.h"
