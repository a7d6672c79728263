#include "stringpool.h"
