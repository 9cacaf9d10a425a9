#include "pair/PairA.h"
#include "pair/Shared.h"
