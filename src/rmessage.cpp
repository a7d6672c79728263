#include "rmessage.h"
