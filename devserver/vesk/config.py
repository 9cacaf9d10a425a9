"""Settings of one server instance, filled from the command line or by tests."""

from __future__ import annotations

from dataclasses import dataclass, field

from . import params
from .faults import Faults

DEFAULT_DB_TYPE = "VESK3"
# "VESK3" servers of version "2012" or later get the echo keep-alive (ping) from clients.
DEFAULT_VERSION = "2024.01.15"
DEFAULT_EDITION = "1"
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

    def parameter_string(self) -> str:
        """The answer to the parameters request."""
        pairs = [("wersja", self.version), ("edycja", self.edition),
                 ("message", self.message)]
        return params.build(self.db_type, pairs + list(self.extra_params))
