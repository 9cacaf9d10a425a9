"""Request handlers, one module per group of requests.

Importing this package registers every handler in ``vesk.registry``.  A new group gets
its own module here and one import line below.
"""

from . import connection  # noqa: F401  hello, parameters, ping, close
from . import login  # noqa: F401  128, 129, 134
from . import index  # noqa: F401  50, 55, 56, 57, 58
from . import collections  # noqa: F401  15, 6
from . import filters  # noqa: F401  202
from . import records  # noqa: F401  200
from . import reports  # noqa: F401  100, 201
from . import files  # noqa: F401  220, 120
from . import status  # noqa: F401  130-133, 135, 136
from . import withdrawal  # noqa: F401  140, 141
from . import circulation  # noqa: F401  38, 150, 151
