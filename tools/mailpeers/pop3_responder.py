"""A few-line POP3 responder for the tests: ephemeral loopback port (printed
as the first line of its output), USER/PASS against the given values, NOOP and
QUIT; each log-in is written to its log (the user and the outcome)."""
import argparse
import asyncio


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--log", required=True)
    a = p.parse_args()

    async def session(reader, writer):
        user = None
        writer.write(b"+OK test responder ready\r\n")
        while True:
            line = await reader.readline()
            if not line:
                break
            parts = line.decode(errors="replace").strip().split(" ", 1)
            verb, arg = parts[0].upper(), (parts[1] if len(parts) > 1 else "")
            if verb == "CAPA":
                writer.write(b"+OK\r\nUSER\r\n.\r\n")
            elif verb == "USER":
                user = arg
                writer.write(b"+OK\r\n")
            elif verb == "PASS":
                ok = user == a.user and arg == a.password
                with open(a.log, "a", encoding="utf-8") as f:
                    f.write("LOGIN %s %s\n" % (user, "OK" if ok else "FAIL"))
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

    server = await asyncio.start_server(session, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
