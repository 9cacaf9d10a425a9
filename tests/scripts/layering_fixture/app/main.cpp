/*
 * Entry point that pulls in headers from several directories and exits with the value of
 * wrapped(), which is 1.
 */
#include "middle/Middle.h"
#include "base/Base.h"
#include "hidden/Hidden.h"
#include "pair/PairA.h"
#include "pair/PairB.h"
#include "pair/Shared.h"
#include "../helpers/Helper.h"
#include "wrapper/Wrapper.h"

#include <vector>

int main() { return wrapped(); }
