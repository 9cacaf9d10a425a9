"""The command line of the development server."""

from __future__ import annotations

import argparse
import logging
import signal
import sys
import threading
from pathlib import Path

from . import faults, params
from .catalogue import Catalogue, CatalogueError
from .config import DEFAULT_DB_TYPE, DEFAULT_EDITION, DEFAULT_VERSION, HOST, ServerConfig
from .faults import Faults
from .server import CatalogueServer

DEVSERVER = Path(__file__).resolve().parent.parent
DEFAULT_DB = DEVSERVER / "catalogue.sqlite"
# The demo records live beside the repository: ../shared/data/marc/demo from its root.
DEFAULT_DATA = DEVSERVER.parent.parent / "shared" / "data" / "marc" / "demo"

log = logging.getLogger("vesk")


def _parameter(text: str) -> tuple[str, str]:
    name, sep, value = text.partition("=")
    if not sep:
        raise argparse.ArgumentTypeError(f"expected NAME=VALUE, got {text!r}")
    try:
        params.check_pair(name, value)
    except ValueError as exc:
        raise argparse.ArgumentTypeError(str(exc)) from exc
    return name, value


def _command_list(text: str) -> list[int]:
    try:
        codes = [int(part) for part in text.split(",") if part.strip()]
    except ValueError as exc:
        raise argparse.ArgumentTypeError(f"expected command codes like 254,30: {text!r}") from exc
    if not codes or any(not 0 <= c <= 255 for c in codes):
        raise argparse.ArgumentTypeError(f"command codes are 0..255: {text!r}")
    return codes


def build_parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(
        prog="server.py",
        description=f"katalog development catalogue server (listens on {HOST} only).")
    p.add_argument("--port", type=int, default=0,
                   help="TCP port; 0 (the default) picks a free one")
    p.add_argument("--ansi", action="store_true",
                   help="never switch clients to the UTF-8 form; all strings stay escaped ANSI")
    p.add_argument("--db-type", default=DEFAULT_DB_TYPE, metavar="TYPE",
                   help=f"five-character database type (default {DEFAULT_DB_TYPE})")
    p.add_argument("--version", default=DEFAULT_VERSION, metavar="VERSION",
                   help=f'the "wersja" parameter (default {DEFAULT_VERSION})')
    p.add_argument("--edition", default=DEFAULT_EDITION, metavar="N",
                   help=f'the "edycja" parameter (default {DEFAULT_EDITION})')
    p.add_argument("--message", default="", metavar="TEXT",
                   help='the "message" parameter, which clients show on connecting')
    p.add_argument("--param", action="append", default=[], type=_parameter,
                   metavar="NAME=VALUE", help="one more server parameter (repeatable)")
    p.add_argument("--fault", action="append", default=[], choices=faults.MODES,
                   help="misbehave on purpose (repeatable)")
    p.add_argument("--fault-on", type=_command_list, default=[], metavar="CODES",
                   help="apply the faults only to these command codes, e.g. 254 or 30,254")
    p.add_argument("--db", default=str(DEFAULT_DB), metavar="PATH",
                   help="the catalogue's SQLite database, built from --data when it does "
                        "not exist (default devserver/catalogue.sqlite; :memory: keeps "
                        "none)")
    p.add_argument("--data", default=str(DEFAULT_DATA), metavar="DIR",
                   help="folder of MARC XML files the database is built from (default "
                        "../shared/data/marc/demo from the repository root)")
    p.add_argument("--reset", action="store_true",
                   help="rebuild the database from the MARC XML files")
    p.add_argument("--no-transfer-key", action="store_true",
                   help="logins hand out no transfer key; strings stay untransformed")
    p.add_argument("--transfer-key", default="", metavar="KEY",
                   help="hand out this transfer key instead of a random one")
    p.add_argument("--plain-params", action="store_true",
                   help="leave the catalogue's own parameters (rekordy, formularze, "
                        "struktura, ...) out of the parameter string")
    p.add_argument("--quiet", action="store_true", help="log warnings and errors only")
    return p


def config_from_args(args: argparse.Namespace) -> ServerConfig:
    config = ServerConfig(
        port=args.port, utf8=not args.ansi, db_type=args.db_type, version=args.version,
        edition=args.edition, message=args.message, extra_params=list(args.param),
        faults=Faults.of(*args.fault, commands=tuple(args.fault_on)),
        catalogue_params=not args.plain_params, transfer_keys=not args.no_transfer_key,
        fixed_key=args.transfer_key)
    config.parameter_string()  # refuses bad types and values before listening
    return config


def main(argv: list[str] | None = None) -> int:
    parser = build_parser()
    args = parser.parse_args(argv)
    try:
        config = config_from_args(args)
    except ValueError as exc:
        parser.error(str(exc))

    logging.basicConfig(stream=sys.stderr, level=logging.WARNING if args.quiet else logging.INFO,
                        format="%(asctime)s %(message)s")
    try:
        config.catalogue = Catalogue(args.db, Path(args.data), reset=args.reset)
    except (CatalogueError, OSError, ValueError) as exc:
        print(f"cannot open the catalogue {args.db}: {exc}", file=sys.stderr)
        return 1
    try:
        server = CatalogueServer(config)
    except OSError as exc:
        print(f"cannot listen on {HOST}:{config.port}: {exc}", file=sys.stderr)
        return 1

    stop = threading.Event()

    def on_signal(signum: int, _frame: object) -> None:
        log.info("signal %d, stopping", signum)
        stop.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    thread = threading.Thread(target=server.serve_forever, name="vesk-server",
                              kwargs={"poll_interval": 0.2}, daemon=True)
    thread.start()
    print(f"katalog devserver listening on {HOST}:{server.port}", flush=True)
    log.info("catalogue %s: %d records%s", args.db, config.catalogue.count(),
             " (built from " + args.data + ")" if config.catalogue.built else "")
    log.info("parameters %s; UTF-8 form %s; transfer keys %s; faults %s",
             config.parameter_string()[:120], "offered" if config.utf8 else "off",
             "on" if config.transfer_keys else "off", config.faults)
    # Waiting in short steps keeps the main thread responsive to signals everywhere.
    while not stop.wait(0.5):
        pass
    server.stop()
    thread.join(timeout=5)
    config.catalogue.close()
    log.info("stopped")
    return 0
