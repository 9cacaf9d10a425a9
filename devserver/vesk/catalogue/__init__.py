"""The catalogue the development server serves: MARC 21 records in an SQLite database,
their indexes, the catalogue's description, locks and remote collections.

- ``records``    the record model: kinds, variables, transfer texts, validation
- ``marcxml``    reading MARC XML files
- ``store``      the SQLite database
- ``indexes``    index entries and the moves over them
- ``views``      what each index code and mode shows, and the lines of its entries
- ``display``    the display formats of records (cell markup)
- ``structure``  the catalogue's description (parameters and the structure text)
- ``forms``      the parameter forms and programs the description hands out
- ``reports``    reports: texts, a table report, formatted text, icons
- ``catalogue``  the ``Catalogue`` that ties them together
"""

from .catalogue import Catalogue, CatalogueError, Collection, SaveResult  # noqa: F401
