"""Request handlers, one module per group of requests.

Importing this package registers every handler in ``vesk.registry``.  A new group
(login, index entries, records, ...) gets its own module here and one import line below.
"""

from . import connection  # noqa: F401  hello, parameters, ping, close
