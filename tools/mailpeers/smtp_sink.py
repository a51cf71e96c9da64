"""SMTP sink for the tests and for a try by hand: listens on a loopback port,
an ephemeral one unless --port gives it (printed as the first line of its
output), stores each message as msg_N.eml with its
envelope in msg_N.env, refuses one recipient address, offers STARTTLS when
given a certificate, and checks AUTH against the user and password it was
given (its log names the user and whether the session was encrypted, never
the password).

Knobs: --smtps also listens on a second port that speaks TLS from the first
byte (printed as the second line); --no-auth offers no log-in at all;
--capture names a file that receives every byte a client sent in clear
(before any TLS), as a wire capture would show it."""
import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, folder, reject):
        self.folder = folder
        self.reject = reject
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject and address.lower() == self.reject.lower():
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "msg_%d" % self.count)
        with open(base + ".env.tmp", "w", encoding="utf-8") as f:
            f.write("FROM %s\n" % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write("RCPT %s\n" % r)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.replace(base + ".env.tmp", base + ".env")
        os.replace(base + ".eml.tmp", base + ".eml")
        return "250 Message accepted"


class Authenticator:
    def __init__(self, user, password, log):
        self.user = user
        self.password = password
        self.log = log

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = False
        login = b""
        if isinstance(auth_data, LoginPassword):
            login = auth_data.login
            ok = auth_data.login == self.user.encode() and auth_data.password == self.password.encode()
        with open(self.log, "a", encoding="utf-8") as f:
            f.write("AUTH %s %s %s %s\n" % (mechanism, login.decode(errors="replace"), "OK" if ok else "FAIL",
                                            "tls" if server.encrypted() else "clear"))
        return AuthResult(success=ok, handled=False)


class Server(SMTP):
    def __init__(self, *args, implicit=False, no_auth=False, capture="", **kwargs):
        super().__init__(*args, **kwargs)
        self.implicit = implicit
        self.no_auth = no_auth
        self.capture = capture

    def encrypted(self):
        return self.implicit or self._tls_protocol is not None

    def data_received(self, data):
        if self.capture and not self.encrypted():
            with open(self.capture, "ab") as f:
                f.write(data)
        super().data_received(data)

    async def push(self, status):
        if self.no_auth and status.startswith("250-AUTH"):
            return
        await super().push(status)

    async def smtp_AUTH(self, arg):
        if self.no_auth:
            return await self.push("502 5.5.1 Log-in not available")
        return await super().smtp_AUTH(arg)


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--reject", default="")
    p.add_argument("--tls-cert", default="")
    p.add_argument("--tls-key", default="")
    p.add_argument("--smtps", action="store_true")
    p.add_argument("--no-auth", action="store_true")
    p.add_argument("--capture", default="")
    a = p.parse_args()
    tls = None
    if a.tls_cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(a.tls_cert, a.tls_key)
    sink = Sink(a.dir, a.reject)
    auth = Authenticator(a.user, a.password, os.path.join(a.dir, "auth.log")) if a.user else None
    loop = asyncio.get_running_loop()

    def factory(implicit):
        return lambda: Server(sink, hostname="sink.test", authenticator=auth, auth_require_tls=False,
                              auth_exclude_mechanism=["CRAM-MD5"], enable_SMTPUTF8=True,
                              tls_context=None if implicit else tls, loop=loop, implicit=implicit,
                              no_auth=a.no_auth, capture=a.capture)

    server = await loop.create_server(factory(False), "127.0.0.1", a.port)
    print(server.sockets[0].getsockname()[1], flush=True)
    if a.smtps:
        smtps = await loop.create_server(factory(True), "127.0.0.1", 0, ssl=tls)
        print(smtps.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
