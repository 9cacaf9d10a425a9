#pragma once

#include "pair/PairA.h"
