#include "pair/PairB.h"
