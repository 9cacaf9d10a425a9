"""Settings of one server instance, filled from the command line or by tests."""

from __future__ import annotations

from dataclasses import dataclass, field
from functools import cached_property
from typing import TYPE_CHECKING

from . import auth, params
from .faults import Faults
from .numbering import Numbering

if TYPE_CHECKING:
    from .catalogue import Catalogue

DEFAULT_DB_TYPE = "VESK3"
# "VESK3" servers of version "2012" or later get the echo keep-alive (ping) from clients.
DEFAULT_VERSION = "2024.01.15"
DEFAULT_EDITION = "1"
# The first-generation catalogue served beside the main one (--legacy-port): a version
# that gets the echo keep-alive ("2005.12.12" or later) and every later request.
LEGACY_DB_TYPE = "VESK1"
DEFAULT_LEGACY_VERSION = "2006.01.20"
HOST = "127.0.0.1"


@dataclass
class ServerConfig:
    port: int = 0
    utf8: bool = True                       # offer the UTF-8 form to clients that ask
    db_type: str = DEFAULT_DB_TYPE
    version: str = DEFAULT_VERSION          # the "wersja" parameter
    edition: str = DEFAULT_EDITION          # the "edycja" parameter
    message: str = ""                       # the "message" parameter, shown at connect
    extra_params: list[tuple[str, str]] = field(default_factory=list)
    faults: Faults = field(default_factory=Faults)
    catalogue: "Catalogue | None" = None    # the records, users and indexes served
    catalogue_params: bool = False          # declare the catalogue in the parameters
    transfer_keys: bool = True              # a login hands the client a transfer key
    fixed_key: str = ""                     # that key, instead of a random one
    report_file_pattern: str = ""           # hostile: the PLIK reports name this file instead

    def parameter_string(self) -> str:
        """The answer to the parameters request.

        With ``catalogue_params`` the catalogue's own parameters follow the first three
        and the extra ones, except "struktura", which runs to the end of the string and
        therefore comes last ("VESK1" catalogues have none).
        """
        pairs = [("wersja", self.version), ("edycja", self.edition),
                 ("message", self.message)]
        tail: list[tuple[str, str]] = []
        if self.catalogue_params:
            from .catalogue.structure import parameters
            described = parameters(self.db_type,
                                   services=bool(getattr(self.catalogue, "services", False)),
                                   report_file_pattern=self.report_file_pattern)
            pairs += [p for p in described if p[0] != "struktura"]
            tail = [p for p in described if p[0] == "struktura"]
        return params.build(self.db_type, pairs + list(self.extra_params) + tail)

    @cached_property
    def numbering(self) -> Numbering:
        """How this server writes and reads record keys (by its database type)."""
        return Numbering(self.db_type)

    def new_transfer_key(self) -> str:
        """The transfer key for a login: empty when keys are off."""
        if not self.transfer_keys:
            return ""
        return self.fixed_key or auth.new_transfer_key()
