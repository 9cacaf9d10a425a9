#include "iface/Iface.h"
#include "base/Base.h"
