#!/usr/bin/env bash
# Installs what is missing, builds katalog, starts the development catalogue server with its demo
# catalogue and opens the client on it, logged in as the demo cataloguer. Without a display the
# server runs in the foreground (Ctrl+C stops it); with one, closing the client stops the server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
port="${KATALOG_PORT:-7101}"
https_port=$((port + 1))
legacy_port=$((port + 2))
second_port=$((port + 3))

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKATALOG_BUILD_TESTS=OFF -DKATALOG_BUILD_BENCH=OFF
cmake --build "$build" -j 2

tool="$build/src/app/tool/katalog-tool"
cat <<EOT
Starting the development server with its demo catalogue (Ctrl+C stops it):
  TCP on 127.0.0.1:$port, HTTPS on https://127.0.0.1:$https_port/ (certificate $build/devserver-cert/cert.pem),
  and a legacy VESK1 catalogue on 127.0.0.1:$legacy_port; a second catalogue, fresh at every start, on
  127.0.0.1:$second_port (the "other catalogue" the form service CV takes records from).
Try it from another terminal (users and passwords: devserver/README.md):
  $tool ping 127.0.0.1:$port
  $tool describe 127.0.0.1:$port
  $tool describe https://127.0.0.1:$https_port/ --ca-file $build/devserver-cert/cert.pem
  KATALOG_PASSWORD=katalog $tool browse 127.0.0.1:$port --user katalog --index 3 --mode 0 --count 5
  KATALOG_PASSWORD=katalog $tool record 127.0.0.1:$port --user katalog 1
EOT
# The demo configuration lists the three demo catalogues (TCP, HTTPS and the legacy one) and a
# working folder beside it. The server writes it once; later changes by the program stay.
demo="$build/katalog-demo"
server=(python3 "$root/devserver/server.py" --port "$port" --https-port "$https_port" --legacy-port "$legacy_port"
        --cert-dir "$build/devserver-cert" --client-config "$demo/katalog.ini" --services "$@")
# The second catalogue keeps its own database beside the first one's and starts it afresh.
second=(python3 "$root/devserver/server.py" --port "$second_port"
        --db "$root/devserver/catalogue-2.sqlite" --reset --quiet)
"${second[@]}" &
second_pid=$!
trap 'kill $second_pid 2>/dev/null || true' EXIT

# Z39.50 sources for "Protokół Z39.50": yaz-ztest (its test records) and Zebra over the demo
# catalogue's records, each when installed; the server list and the converter plug-in list are
# written once beside the demo configuration.
z3950_port=$((port + 4))
zebra_port=$((port + 5))
z3950_pids=()
if command -v yaz-ztest >/dev/null; then
    # yaz-ztest scans the words of "dummy-words" in its working folder ("Lista haseł").
    mkdir -p "$build/yaz-ztest"
    printf 'ADAM:3\nALFA:5\nBETA:7\nDELTA:11\nGAMMA:13\nKOMPUTER:24\nOMEGA:17\nPERL:9\n' > "$build/yaz-ztest/dummy-words"
    (cd "$build/yaz-ztest" && exec yaz-ztest -l yaz-ztest.log "tcp:127.0.0.1:$z3950_port") >/dev/null 2>&1 &
    z3950_pids+=($!)
fi
if command -v zebrasrv >/dev/null; then
    zebra="$build/zebra-demo"
    rm -rf "$zebra" && mkdir -p "$zebra/register" "$zebra/shadow"
    sed "s|profilePath: .:|profilePath: $root/tests/import/z3950zebra:|" "$root/tests/import/z3950zebra/zebra.cfg" > "$zebra/zebra.cfg"
    printf 'register: %s:100M\nshadow: %s:100M\nlockDir: %s\nkeyTmpDir: %s\n' \
        "$zebra/register" "$zebra/shadow" "$zebra" "$zebra" >> "$zebra/zebra.cfg"
    (cd "$zebra" && zebraidx -c zebra.cfg update "$root/tests/import/z3950zebra/demo.mrc" >/dev/null 2>&1 &&
        zebraidx -c zebra.cfg commit >/dev/null 2>&1)
    # Z39.50 and SRU on one port, MARC XML for both (the tests' front-end configuration).
    cat > "$zebra/gfs.xml" <<EOX
<yazgfs>
  <listen id="main">tcp:127.0.0.1:$zebra_port</listen>
  <server id="zebra" listenref="main">
    <config>$zebra/zebra.cfg</config>
    <cql2rpn>$root/tests/import/z3950zebra/cql2pqf.properties</cql2rpn>
    <retrievalinfo>
      <retrieval syntax="usmarc" name="F"/>
      <retrieval syntax="usmarc" name="B"/>
      <retrieval syntax="usmarc"/>
      <retrieval syntax="xml" name="marcxml" identifier="info:srw/schema/1/marcxml-v1.1">
        <backend syntax="usmarc" name="F">
          <marc inputformat="marc" outputformat="marcxml" inputcharset="utf-8"/>
        </backend>
      </retrieval>
    </retrievalinfo>
  </server>
</yazgfs>
EOX
    (cd "$zebra" && exec zebrasrv -f gfs.xml -l server.log) >/dev/null 2>&1 &
    z3950_pids+=($!)
fi
trap 'kill $second_pid ${z3950_pids[*]:-} 2>/dev/null || true' EXIT
mkdir -p "$demo"
if [ ! -e "$demo/z3950.ini" ]; then
    {
        if command -v zebrasrv >/dev/null; then
            printf '[ZEBRA]\r\nnazwa=Katalog demonstracyjny (Zebra)\r\nip=127.0.0.1\r\nport=%s\r\nbaza=Default\r\ngrupa=Serwery lokalne\r\n\r\n' "$zebra_port"
        fi
        if command -v yaz-ztest >/dev/null; then
            printf '[YAZ]\r\nnazwa=Serwer testowy yaz-ztest\r\nip=127.0.0.1\r\nport=%s\r\nbaza=Default\r\ngrupa=Serwery lokalne\r\n\r\n' "$z3950_port"
        fi
    } > "$demo/z3950.ini"
fi
if [ ! -e "$demo/z3950-konwertery.ini" ]; then
    printf '[KONWERTER_UWAGA]\r\ndll=%s\r\nz=U\r\ndo=U\r\nuwaga=Rekord pobrany przez Z39.50\r\n' \
        "$build/plugins/marc_note/katalog-converter-note.so" > "$demo/z3950-konwertery.ini"
fi

# Reservation slips and other printouts: without a running CUPS scheduler the demo starts one of
# its own (a private socket, nothing system-wide) with one PDF queue, "Rewersy-PDF", whose every
# job lands in build/katalog-demo/wydruk.pdf. A machine with CUPS keeps its own printers.
cups_pid=""
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if [ -x /usr/sbin/cupsd ] && [ -r "$ppd" ] && ! lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
    cups="$build/demo-cups"
    rm -rf "$cups" && mkdir -p "$cups/spool" "$cups/cache" "$cups/state" "$cups/log"
    chmod 755 "$cups" "$cups/spool"
    printf 'Listen %s\nBrowsing No\nWebInterface No\nDefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n' \
        "$cups/cups.sock" > "$cups/cupsd.conf"
    printf 'ServerRoot %s\nRequestRoot %s/spool\nTempDir %s/spool\nCacheDir %s/cache\nStateDir %s/state\nErrorLog %s/log/error_log\nAccessLog %s/log/access_log\nPageLog %s/log/page_log\nFileDevice Yes\n' \
        "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" > "$cups/cups-files.conf"
    sed '0,/^\*ModelName:/s//*cupsFilter: "application\/vnd.cups-pdf 0 -"\n&/' "$ppd" > "$cups/queue.ppd"
    /usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >/dev/null 2>&1 &
    cups_pid=$!
    for _ in $(seq 75); do [ -S "$cups/cups.sock" ] && break; sleep 0.2; done
    mkdir -p "$demo"
    if [ -S "$cups/cups.sock" ] && lpadmin -h "$cups/cups.sock" -p Rewersy-PDF -E -v "file://$demo/wydruk.pdf" \
        -P "$cups/queue.ppd" >/dev/null 2>&1; then
        export CUPS_SERVER="$cups/cups.sock"
        echo "Printing goes to the PDF queue Rewersy-PDF: $demo/wydruk.pdf"
    else
        kill "$cups_pid" 2>/dev/null || true
        cups_pid=""
    fi
fi
trap 'kill $second_pid ${z3950_pids[*]:-} $cups_pid 2>/dev/null || true' EXIT

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the client stays closed. With one: KATALOG_PASSWORD=katalog $build/src/app/katalog/katalog $demo/katalog.ini -login=katalog"
    "${server[@]}"
    exit
fi
"${server[@]}" &
server_pid=$!
trap 'kill $server_pid $second_pid ${z3950_pids[*]:-} $cups_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    "$tool" ping "127.0.0.1:$port" >/dev/null 2>&1 && break
    sleep 0.2
done
# The password goes in the environment, which only this user can read, not on the command line,
# which every user of the machine sees.
KATALOG_PASSWORD=katalog "$build/src/app/katalog/katalog" "$demo/katalog.ini" -login=katalog
