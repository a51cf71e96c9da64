#!/usr/bin/env python3
"""A private MariaDB server for the customer-server tests.

    mariadb_peer.py start PEER_FILE   starts mariadbd on a temporary data folder
                                      and a free loopback port, loads schema.sql
                                      and seed.sql, creates the run's accounts
                                      and writes their values to PEER_FILE
    mariadb_peer.py stop PEER_FILE    stops that server and removes its folder

The server is ready when it says so on its notify socket; its end is seen on
a process descriptor. Every wait has a deadline. The system's own MariaDB
service and its option files are never used.
"""

import os
import secrets
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
START_DEADLINE_S = 60
STOP_DEADLINE_S = 60
PORT_ATTEMPTS = 3

# The run's accounts: read-only on the report schema, one for the customer
# replica (databases "replica_..."), one for the maintenance exports
# (databases "manut_...").
ACCOUNTS = {
    "reader": ("GRANT SELECT ON `vormex`.* TO {who}",),
    "replica": ("GRANT ALL PRIVILEGES ON `replica\\_%`.* TO {who}",),
    "maint": ("GRANT ALL PRIVILEGES ON `manut\\_%`.* TO {who}",),
}


def fail(text):
    print("mariadb_peer: " + text, file=sys.stderr)
    sys.exit(1)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_peer(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                values[key] = value
    return values


def write_peer(path, values):
    fd = os.open(path + ".new", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        for key, value in values.items():
            f.write(f"{key}={value}\n")
    os.replace(path + ".new", path)


def install(datadir, log):
    cmd = ["mariadb-install-db", "--no-defaults", f"--datadir={datadir}",
           "--auth-root-authentication-method=normal", "--skip-test-db",
           "--skip-name-resolve", "--innodb-buffer-pool-size=16M",
           # A fresh machine may have no name for its host (no /etc/hosts entry);
           # the accounts here are IP-only, so the host-name check is skipped.
           "--force"]
    if os.geteuid() == 0:
        cmd.append("--user=root")
    with open(log, "ab") as out:
        r = subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT, timeout=START_DEADLINE_S)
    if r.returncode != 0:
        fail(f"mariadb-install-db failed, see {log}")


def launch(folder, datadir, port):
    """Starts mariadbd; returns its Popen once it is ready, None when it ended first."""
    notify_path = os.path.join(folder, "notify")
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as notify:
        notify.bind(notify_path)
        cmd = ["mariadbd", "--no-defaults", f"--datadir={datadir}",
               f"--socket={os.path.join(folder, 'mysqld.sock')}", f"--port={port}",
               "--bind-address=127.0.0.1", f"--pid-file={os.path.join(folder, 'mysqld.pid')}",
               f"--log-error={os.path.join(folder, 'error.log')}", "--skip-name-resolve",
               "--innodb-buffer-pool-size=16M", "--default-time-zone=+00:00",
               "--character-set-server=utf8mb4", "--skip-log-bin"]
        if os.geteuid() == 0:
            cmd.append("--user=root")
        env = dict(os.environ, NOTIFY_SOCKET=notify_path)
        server = subprocess.Popen(cmd, env=env, start_new_session=True,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        ended = os.pidfd_open(server.pid)
        deadline = time.monotonic() + START_DEADLINE_S
        try:
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    server.kill()
                    server.wait()
                    fail(f"mariadbd not ready within {START_DEADLINE_S} s")
                readable, _, _ = select.select([notify, ended], [], [], left)
                if ended in readable:
                    server.wait()
                    return None
                if notify in readable and b"READY=1" in notify.recv(4096):
                    return server
        finally:
            os.close(ended)
            os.unlink(notify_path)


def load(folder, values):
    script = []
    for name in ("schema.sql", "seed.sql"):
        with open(os.path.join(HERE, name), encoding="utf-8") as f:
            script.append(f.read())
    for role, grants in ACCOUNTS.items():
        user, password = values[f"{role}_user"], values[f"{role}_password"]
        who = f"'{user}'@'127.0.0.1'"
        script.append(f"CREATE USER {who} IDENTIFIED BY '{password}';")
        script.extend(g.format(who=who) + ";" for g in grants)
    script.append(f"ALTER USER 'root'@'localhost' IDENTIFIED BY '{values['root_password']}';")
    script.append("FLUSH PRIVILEGES;")
    r = subprocess.run(["mariadb", "--no-defaults", f"--socket={values['socket']}", "-uroot"],
                       input="\n".join(script).encode(), capture_output=True, timeout=START_DEADLINE_S)
    if r.returncode != 0:
        fail("loading the schema failed: " + r.stderr.decode(errors="replace"))


def start(peer_file):
    if os.path.exists(peer_file):
        stop(peer_file)
    folder = tempfile.mkdtemp(prefix="quarvel-mariadb-")
    datadir = os.path.join(folder, "data")
    install(datadir, os.path.join(folder, "install.log"))
    for _ in range(PORT_ATTEMPTS):
        port = free_port()
        server = launch(folder, datadir, port)
        if server:
            break
    else:
        fail(f"mariadbd did not start, see {os.path.join(folder, 'error.log')}")
    values = {"folder": folder, "pid": str(server.pid), "host": "127.0.0.1", "port": str(port),
              "socket": os.path.join(folder, "mysqld.sock"), "database": "vormex"}
    for role in ACCOUNTS:
        values[f"{role}_user"] = f"quarvel_{role}"
        values[f"{role}_password"] = secrets.token_hex(12)
    values["root_password"] = secrets.token_hex(12)
    write_peer(peer_file, values)
    load(folder, values)
    print(f"mariadb_peer: server {server.pid} on 127.0.0.1:{port}")


def stop(peer_file):
    values = read_peer(peer_file)
    pid = int(values.get("pid", "0"))
    if pid > 0:
        try:
            ended = os.pidfd_open(pid)
        except ProcessLookupError:
            ended = None
        if ended is not None:
            os.kill(pid, signal.SIGTERM)
            readable, _, _ = select.select([ended], [], [], STOP_DEADLINE_S)
            if not readable:
                os.kill(pid, signal.SIGKILL)
                select.select([ended], [], [], STOP_DEADLINE_S)
            os.close(ended)
    folder = values.get("folder", "")
    if os.path.basename(folder).startswith("quarvel-mariadb-"):
        shutil.rmtree(folder, ignore_errors=True)
    os.unlink(peer_file)
    print("mariadb_peer: stopped")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        fail("usage: mariadb_peer.py start|stop PEER_FILE")
    if sys.argv[1] == "start":
        start(os.path.abspath(sys.argv[2]))
    elif os.path.exists(sys.argv[2]):
        stop(os.path.abspath(sys.argv[2]))


if __name__ == "__main__":
    main()
