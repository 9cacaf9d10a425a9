/*
 * Header-only function base() that always returns 1; wrapped() forwards to it.
 */
#pragma once

#include <string>

inline int base() { return 1; }
