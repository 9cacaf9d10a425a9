#pragma once

#include "hidden/Hidden.h"
