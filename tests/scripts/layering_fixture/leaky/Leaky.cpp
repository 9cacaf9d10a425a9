#include "leaky/Leaky.h"
