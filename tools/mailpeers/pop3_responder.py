"""A few-line POP3 responder for the tests: ephemeral loopback port (printed
as the first line of its output), USER/PASS against the given values, NOOP and
QUIT; each log-in is written to its log (the user, the outcome and whether the
session was encrypted). Given a certificate it offers STLS; --pop3s makes it
speak TLS from the first byte instead. --capture names a file that receives
every byte a client sent in clear (before any TLS)."""
import argparse
import asyncio
import ssl


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--tls-cert", default="")
    p.add_argument("--tls-key", default="")
    p.add_argument("--pop3s", action="store_true")
    p.add_argument("--capture", default="")
    a = p.parse_args()
    tls = None
    if a.tls_cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(a.tls_cert, a.tls_key)

    async def session(reader, writer):
        user = None
        encrypted = a.pop3s
        writer.write(b"+OK test responder ready\r\n")
        while True:
            line = await reader.readline()
            if not line:
                break
            if a.capture and not encrypted:
                with open(a.capture, "ab") as f:
                    f.write(line)
            parts = line.decode(errors="replace").strip().split(" ", 1)
            verb, arg = parts[0].upper(), (parts[1] if len(parts) > 1 else "")
            if verb == "CAPA":
                stls = b"STLS\r\n" if tls and not encrypted else b""
                writer.write(b"+OK\r\nUSER\r\n" + stls + b".\r\n")
            elif verb == "STLS" and tls and not encrypted:
                writer.write(b"+OK begin TLS\r\n")
                await writer.drain()
                await writer.start_tls(tls)
                encrypted = True
                continue
            elif verb == "USER":
                user = arg
                writer.write(b"+OK\r\n")
            elif verb == "PASS":
                ok = user == a.user and arg == a.password
                with open(a.log, "a", encoding="utf-8") as f:
                    f.write("LOGIN %s %s %s\n" % (user, "OK" if ok else "FAIL", "tls" if encrypted else "clear"))
                writer.write(b"+OK logged in\r\n" if ok else b"-ERR invalid log-in\r\n")
            elif verb == "NOOP":
                writer.write(b"+OK\r\n")
            elif verb == "QUIT":
                writer.write(b"+OK bye\r\n")
                await writer.drain()
                break
            else:
                writer.write(b"-ERR unknown command\r\n")
            await writer.drain()
        writer.close()

    server = await asyncio.start_server(session, "127.0.0.1", 0, ssl=tls if a.pop3s else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
