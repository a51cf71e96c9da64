#!/usr/bin/env python3
"""A loopback TCP proxy in front of the private MariaDB server that loses the
server's answer to one statement.

    cut_proxy.py HOST PORT MARKER

listens on a free loopback port and prints "PORT n" when it is ready. Every
client connection is forwarded to HOST:PORT both ways. The first statement
whose text holds MARKER (a plain query, or a prepared statement then
executed) reaches the server whole; the server's answer to it is read and
dropped, and the client's connection is closed before any byte of it gets
through. The proxy prints "CUT" then. It ends when its standard input closes,
so it never outlives the test that started it.
"""

import os
import select
import socket
import sys
import threading

COM_QUERY = 0x03
COM_STMT_PREPARE = 0x16
COM_STMT_EXECUTE = 0x17


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Link:
    def __init__(self, client, target, marker):
        self.client = client
        self.server = socket.create_connection(target, timeout=60)
        self.server.settimeout(None)
        self.marker = marker
        self.prepared = False  # the marked statement has been prepared
        self.sent = threading.Event()  # the marked statement has gone to the server
        self.buffer = b""

    def packets(self, data):
        """Whole client packets in data (with the bytes kept from before)."""
        self.buffer += data
        while len(self.buffer) >= 4:
            length = int.from_bytes(self.buffer[:3], "little")
            if len(self.buffer) < 4 + length:
                break
            packet, self.buffer = self.buffer[:4 + length], self.buffer[4 + length:]
            yield packet

    def marked(self, packet):
        command = packet[4] if len(packet) > 4 else -1
        text = packet[5:].lower()
        if command == COM_QUERY and self.marker in text:
            return True
        if command == COM_STMT_PREPARE and self.marker in text:
            self.prepared = True
            return False
        return command == COM_STMT_EXECUTE and self.prepared

    def client_to_server(self):
        try:
            while True:
                data = self.client.recv(65536)
                if not data:
                    break
                for packet in self.packets(data):
                    # Marked before it goes, so that no byte of the answer
                    # can pass first.
                    if not self.sent.is_set() and self.marked(packet):
                        self.sent.set()
                    self.server.sendall(packet)
        except OSError:
            pass
        self.close()

    def server_to_client(self):
        try:
            while True:
                data = self.server.recv(65536)
                if not data:
                    break
                if self.sent.is_set():
                    # The server has answered the marked statement: the
                    # answer is dropped and the client's connection cut.
                    say("CUT")
                    break
                self.client.sendall(data)
        except OSError:
            pass
        self.close()

    def close(self):
        for s in (self.client, self.server):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    target = (sys.argv[1], int(sys.argv[2]))
    marker = sys.argv[3].lower().encode()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    say(f"PORT {listener.getsockname()[1]}")
    stdin = sys.stdin.fileno()
    while True:
        ready, _, _ = select.select([listener, stdin], [], [])
        if stdin in ready and not os.read(stdin, 4096):
            break
        if listener in ready:
            client, _ = listener.accept()
            link = Link(client, target, marker)
            for run in (link.client_to_server, link.server_to_client):
                threading.Thread(target=run, daemon=True).start()


if __name__ == "__main__":
    main()
