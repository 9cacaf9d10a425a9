#include "hidden/Hidden.h"
