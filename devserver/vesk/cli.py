"""The command line of the development server."""

from __future__ import annotations

import argparse
import logging
import shutil
import signal
import sys
import tempfile
import threading
from pathlib import Path

from . import clientconfig, faults, https, params, update
from .catalogue import Catalogue, CatalogueError
from .config import (DEFAULT_DB_TYPE, DEFAULT_EDITION, DEFAULT_LEGACY_VERSION,
                     DEFAULT_VERSION, HOST, LEGACY_DB_TYPE, ServerConfig)
from .faults import Faults
from .server import CatalogueServer

DEVSERVER = Path(__file__).resolve().parent.parent
DEFAULT_DB = DEVSERVER / "catalogue.sqlite"
DEFAULT_DATA = DEVSERVER / "data"
DEFAULT_PICTURES = DEVSERVER / "pictures"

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
    p.add_argument("--fault-times", type=int, default=0, metavar="N",
                   help="drop-mid-save and drop-after-save drop only the first N saves (default 0: every one)")
    p.add_argument("--db", default=str(DEFAULT_DB), metavar="PATH",
                   help="the catalogue's SQLite database, built from --data when it does "
                        "not exist (default devserver/catalogue.sqlite; :memory: keeps "
                        "none)")
    p.add_argument("--data", default=str(DEFAULT_DATA), metavar="DIR",
                   help="folder of MARC XML files the database is built from (default "
                        "devserver/data)")
    p.add_argument("--reset", action="store_true",
                   help="rebuild the database from the MARC XML files")
    p.add_argument("--pictures", default=str(DEFAULT_PICTURES), metavar="DIR",
                   help="folder of the picture files served (covers and the pictures of "
                        "the display texts; default devserver/pictures)")
    p.add_argument("--services", action=argparse.BooleanOptionalAction, default=False,
                   help="also serve the record kind P, whose form calls every form program "
                        "service, and its two demo records (added when the catalogue has "
                        "never held one)")
    p.add_argument("--no-transfer-key", action="store_true",
                   help="logins hand out no transfer key; strings stay untransformed")
    p.add_argument("--transfer-key", default="", metavar="KEY",
                   help="hand out this transfer key instead of a random one")
    p.add_argument("--plain-params", action="store_true",
                   help="leave the catalogue's own parameters (rekordy, formularze, "
                        "struktura, ...) out of the parameter string")
    p.add_argument("--report-file-pattern", default="", metavar="PATTERN",
                   help="hostile: the PLIK reports name this file pattern (e.g. katalog.ini) "
                        "instead of their own")
    p.add_argument("--hostile-link", default="", metavar="ACTION",
                   help="hostile: every record's footer carries a link with this action "
                        "(for example @sh|-c x)")
    p.add_argument("--quiet", action="store_true", help="log warnings and errors only")
    p.add_argument("--client-config", default=None, metavar="FILE",
                   help="write a katalog configuration listing the catalogues served here into "
                        "FILE, unless FILE exists (the client keeps its settings there)")
    legacy = p.add_argument_group("first-generation catalogue")
    legacy.add_argument("--legacy-port", type=int, default=None, metavar="N",
                        help="also serve the catalogue as database type VESK1 (no structure "
                             "text, numbers as keys) on this TCP port; 0 picks a free one")
    legacy.add_argument("--legacy-version", default=DEFAULT_LEGACY_VERSION, metavar="VERSION",
                        help=f'its "wersja" parameter (default {DEFAULT_LEGACY_VERSION})')
    front = p.add_argument_group("HTTPS front and update service")
    front.add_argument("--https-port", type=int, default=None, metavar="N",
                       help="also serve the catalogue over HTTPS with JSON documents on this "
                            "port; 0 picks a free one")
    front.add_argument("--cert-dir", default=None, metavar="DIR",
                       help="folder for the certificate made at start (cert.pem, key.pem); "
                            "default: a temporary folder removed at exit")
    front.add_argument("--https-fault", action="append", default=[], choices=https.FAULTS,
                       help="break the HTTPS answers on purpose (repeatable)")
    front.add_argument("--https-fault-on", type=_command_list, default=[], metavar="CODES",
                       help="apply the HTTPS faults only to requests with these command codes")
    front.add_argument("--client-version", default=update.DEFAULT_CLIENT_VERSION,
                       metavar="V", help="the client version of the version document "
                                         f"(default {update.DEFAULT_CLIENT_VERSION})")
    front.add_argument("--update-key", default="", metavar="KEY",
                       help=f"answer GET requests only with this {update.AUTH_HEADER} header")
    front.add_argument("--update-port", type=int, default=None, metavar="N",
                       help="also serve the update documents over plain HTTP on this port")
    return p


def config_from_args(args: argparse.Namespace) -> ServerConfig:
    if args.hostile_link:
        from .catalogue import display
        display.HOSTILE_LINK = args.hostile_link
    config = ServerConfig(
        port=args.port, utf8=not args.ansi, db_type=args.db_type, version=args.version,
        edition=args.edition, message=args.message, extra_params=list(args.param),
        faults=Faults.of(*args.fault, commands=tuple(args.fault_on), times=args.fault_times),
        catalogue_params=not args.plain_params, transfer_keys=not args.no_transfer_key,
        fixed_key=args.transfer_key, report_file_pattern=args.report_file_pattern)
    config.parameter_string()  # refuses bad types and values before listening
    return config


def legacy_config(args: argparse.Namespace, main: ServerConfig) -> ServerConfig:
    """The first-generation catalogue: the same records and users, database type
    VESK1 (numbers as keys, no structure text), no fault modes."""
    config = ServerConfig(
        port=args.legacy_port, utf8=main.utf8, db_type=LEGACY_DB_TYPE,
        version=args.legacy_version, edition=main.edition, message=main.message,
        extra_params=list(main.extra_params), catalogue=main.catalogue,
        catalogue_params=True, transfer_keys=main.transfer_keys, fixed_key=main.fixed_key)
    config.parameter_string()
    return config


def front_settings(args: argparse.Namespace) -> https.FrontSettings:
    return https.FrontSettings(
        faults=frozenset(args.https_fault), fault_commands=frozenset(args.https_fault_on),
        client_version=args.client_version, update_key=args.update_key)


class Servers:
    """Every server of the process, started and stopped together."""

    def __init__(self) -> None:
        self.items: list[tuple[str, object]] = []     # (stdout line head, server)
        self.threads: list[threading.Thread] = []
        self.temporary: list[Path] = []

    def add(self, head: str, server: object) -> None:
        self.items.append((head, server))

    def start(self) -> None:
        for head, server in self.items:
            thread = threading.Thread(target=server.serve_forever, name=f"vesk {head}",
                                      kwargs={"poll_interval": 0.2}, daemon=True)
            thread.start()
            self.threads.append(thread)

    def stop(self) -> None:
        for _, server in self.items:
            server.stop()
        for thread in self.threads:
            thread.join(timeout=5)
        for folder in self.temporary:
            shutil.rmtree(folder, ignore_errors=True)


def build_servers(args: argparse.Namespace, config: ServerConfig) -> Servers:
    """Binds every server the options ask for; raises OSError or CertificateError."""
    servers = Servers()
    try:
        servers.add("listening", CatalogueServer(config))
        settings = front_settings(args)
        if args.https_port is not None:
            if args.cert_dir:
                folder = Path(args.cert_dir)
            else:
                folder = Path(tempfile.mkdtemp(prefix="katalog-devserver-"))
                servers.temporary.append(folder)
            cert, key = https.make_certificate(folder)
            log.info("HTTPS certificate %s", cert)
            front = https.Front(config, settings)
            servers.add("https", https.FrontServer(args.https_port, front, settings,
                                                   https.server_context(cert, key)))
        if args.legacy_port is not None:
            servers.add("legacy", CatalogueServer(legacy_config(args, config)))
        if args.update_port is not None:
            servers.add("update", https.FrontServer(args.update_port, None, settings, None,
                                                    name="update"))
    except BaseException:
        for _, server in servers.items:
            server.server_close()
        for folder in servers.temporary:
            shutil.rmtree(folder, ignore_errors=True)
        raise
    return servers


def offer_client_config(path: Path, args: argparse.Namespace, servers: Servers) -> None:
    """Writes the client's configuration for the servers now listening, when it is missing, and
    says on stderr how to open the client on it."""
    ports = {head: server.port for head, server in servers.items}
    https_port = ports.get("https")
    certificate = None
    if https_port is not None and args.cert_dir:
        certificate = Path(args.cert_dir).resolve() / "cert.pem"
    elif https_port is not None:
        # A certificate made in a temporary folder goes with this server: a configuration kept
        # for later starts could never check the next one.
        print("the HTTPS catalogue is left out of the client configuration: give --cert-dir to "
              "keep its certificate", file=sys.stderr)
        https_port = None
    text = clientconfig.client_config(ports["listening"], https_port, ports.get("legacy"),
                                       certificate)
    try:
        written = clientconfig.write_client_config(path, text)
    except OSError as exc:
        print(f"cannot write the client configuration {path}: {exc}", file=sys.stderr)
        return
    print(f"{'wrote' if written else 'kept'} the client configuration {path}; open the client "
          f"on it with: KATALOG_PASSWORD={clientconfig.DEMO_USER} katalog {path} "
          f"-login={clientconfig.DEMO_USER}",
          file=sys.stderr, flush=True)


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
        config.catalogue = Catalogue(args.db, Path(args.data), reset=args.reset,
                                     pictures=Path(args.pictures), services=args.services)
    except (CatalogueError, OSError, ValueError) as exc:
        print(f"cannot open the catalogue {args.db}: {exc}", file=sys.stderr)
        return 1
    try:
        servers = build_servers(args, config)
    except (OSError, https.CertificateError) as exc:
        print(f"cannot start the servers on {HOST}: {exc}", file=sys.stderr)
        config.catalogue.close()
        return 1

    stop = threading.Event()

    def on_signal(signum: int, _frame: object) -> None:
        log.info("signal %d, stopping", signum)
        stop.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    # Written before anything is served, so that a client started once the server answers finds it.
    if args.client_config:
        offer_client_config(Path(args.client_config), args, servers)
    servers.start()
    # The first line names the TCP port; the lines of the other servers follow it.
    print("\n".join(f"katalog devserver {head} on {HOST}:{server.port}"
                    for head, server in servers.items), flush=True)
    log.info("catalogue %s: %d records%s", args.db, config.catalogue.count(),
             " (built from " + args.data + ")" if config.catalogue.built else "")
    log.info("parameters %s; UTF-8 form %s; transfer keys %s; faults %s",
             config.parameter_string()[:120], "offered" if config.utf8 else "off",
             "on" if config.transfer_keys else "off", config.faults)
    # Waiting in short steps keeps the main thread responsive to signals everywhere.
    while not stop.wait(0.5):
        pass
    servers.stop()
    config.catalogue.close()
    log.info("stopped")
    return 0
