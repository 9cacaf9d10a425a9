/*
 * Defines wrapped() so that it returns whatever base() returns, currently 1.
 */
#include "wrapper/Wrapper.h"
#include "hidden/Hidden.h"

int wrapped() { return base(); }
