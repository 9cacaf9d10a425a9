#pragma once

#include "leaky/Leaky.h"
