#!/bin/sh
# A private CUPS server for tests and demos: its own ServerRoot, spool, logs
# and a domain socket under RUNDIR/cups, nothing system-wide touched.
#
#   cups-server.sh start RUNDIR [--no-queues]
#                                 start it (again) and make sure the test queues
#                                 exist (none with --no-queues: an empty server)
#   cups-server.sh stop RUNDIR    stop the server this script started
#
# Clients reach it with CUPS_SERVER=RUNDIR/cups/run/cups.sock.  Root gets
# admin rights over the socket by its peer credentials; any other user is
# refused admin operations, which the tests use to provoke "access denied".
set -eu

usage() { echo "usage: $0 start RUNDIR [--no-queues] | stop RUNDIR" >&2; exit 2; }
[ $# -ge 2 ] && [ $# -le 3 ] || usage
cmd=$1
queues=yes
if [ $# -eq 3 ]; then
    [ "$3" = --no-queues ] || usage
    queues=no
fi
mkdir -p "$2"
ROOT=$(cd "$2" && pwd)/cups
SOCK=$ROOT/run/cups.sock
PIDFILE=$ROOT/run/cupsd.pid

running() {
    [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null
}

write_config() {
    mkdir -p "$ROOT/etc/ppd" "$ROOT/etc/ssl" "$ROOT/spool/tmp" "$ROOT/cache" \
             "$ROOT/run" "$ROOT/log" "$ROOT/out"
    # cupsd drops to lp for filters; they need to reach the spool and temp folders.
    chgrp lp "$ROOT/spool" "$ROOT/spool/tmp" "$ROOT/cache" 2>/dev/null || true
    chmod 0710 "$ROOT/spool"
    chmod 1770 "$ROOT/spool/tmp"
    chmod 0770 "$ROOT/cache"
    # Other users must reach the socket (the access-denied tests run as nobody).
    chmod 0755 "$ROOT" "$ROOT/run"
    cat > "$ROOT/etc/cups-files.conf" <<CONF
ServerRoot $ROOT/etc
RequestRoot $ROOT/spool
TempDir $ROOT/spool/tmp
CacheDir $ROOT/cache
StateDir $ROOT/run
Printcap $ROOT/run/printcap
AccessLog $ROOT/log/access_log
ErrorLog $ROOT/log/error_log
PageLog $ROOT/log/page_log
User lp
Group lp
SystemGroup root
PeerCred on
FileDevice Yes
CONF
    cat > "$ROOT/etc/cupsd.conf" <<CONF
LogLevel warn
Listen $SOCK
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType Basic
DefaultShared No
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Location /admin>
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    Order deny,allow
  </Limit>
  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job CUPS-Get-Document>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Cancel-Job CUPS-Authenticate-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
}

add_queue() { # name driver [lpadmin options...]
    name=$1; model=$2; shift 2
    if ! lpstat -p "$name" >/dev/null 2>&1; then
        # lpadmin warns that PPD drivers are deprecated; they are what we test.
        lpadmin -p "$name" -E -v file:///dev/null -m "$model" "$@" 2>/dev/null ||
            lpadmin -p "$name" -E -v file:///dev/null -m "$model" "$@"
    fi
}

start() {
    if running && [ -S "$SOCK" ]; then
        :
    else
        write_config
        rm -f "$SOCK"
        cupsd -t -c "$ROOT/etc/cupsd.conf" -s "$ROOT/etc/cups-files.conf" >/dev/null
        cupsd -f -c "$ROOT/etc/cupsd.conf" -s "$ROOT/etc/cups-files.conf" \
            </dev/null >>"$ROOT/log/cupsd.out" 2>&1 &
        echo $! > "$PIDFILE"
        i=0
        while [ ! -S "$SOCK" ]; do
            i=$((i + 1))
            if [ $i -gt 100 ] || ! running; then
                echo "cups-server: cupsd did not start, see $ROOT/log" >&2
                exit 1
            fi
            sleep 0.05
        done
    fi
    CUPS_SERVER=$SOCK
    export CUPS_SERVER
    if [ $queues = no ]; then
        echo "CUPS_SERVER=$SOCK"
        return
    fi
    # The queues cover the capability mix the printer list must handle.
    add_queue Office_Laser drv:///sample.drv/laserjet.ppd -o Option1=True \
        -D "Duplex mono laser" -L "Back office"
    add_queue Label_Zebra drv:///sample.drv/zebra.ppd -D "Garment label printer"
    add_queue Color_Inkjet drv:///sample.drv/deskjet.ppd -D "Colour inkjet"
    add_queue Shop_FAX drv:///sample.drv/generic.ppd -D "Fax line"
    # Labels need a queue that takes any paper size (100 x 50 mm and the
    # number labels' sizes) and keeps what it printed for the checks.
    if ! lpstat -p shop-label >/dev/null 2>&1; then
        lpadmin -p shop-label -E -v "file://$ROOT/out/shop-label.out" \
            -P "$(cd "$(dirname "$0")/.." && pwd)/report/tests/data/label-printer.ppd" \
            -D "Labels, kept in a file" 2>/dev/null
    fi
    echo "CUPS_SERVER=$SOCK"
}

stop() {
    if running; then
        pid=$(cat "$PIDFILE")
        kill "$pid"
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
            i=$((i + 1)); sleep 0.05
        done
    fi
    rm -f "$PIDFILE" "$SOCK"
}

case $cmd in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
