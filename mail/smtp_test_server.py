"""A local SMTP server for the mail client's tests (aiosmtpd).

Listens on 127.0.0.1 on a port of the system's choice, written to --port-file
once it accepts. With --cert/--key it offers STARTTLS and requires it, and
with --user/--password it requires AUTH (LOGIN or PLAIN) over TLS; with
--implicit-tls the connection is TLS from the start; it refuses (550) each
recipient named by --refuse. Every accepted message is saved in --maildir as
<n>.eml, its envelope recipients in <n>.rcpt. The server stops after
--lifetime seconds (or when the test ends it).
"""
import argparse
import os
import socket
import ssl
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Saver:
    def __init__(self, folder, refused):
        self.folder = folder
        self.refused = refused
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 No such mailbox here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.folder, str(n))
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos) + "\n")
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--maildir", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        return AuthResult(success=ok)

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    kwargs = dict(hostname="127.0.0.1", port=port, data_size_limit=0)
    if args.implicit_tls:
        kwargs["ssl_context"] = context
    elif context is not None:
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
    if args.user:
        kwargs["authenticator"] = authenticator
        kwargs["auth_require_tls"] = True
    controller = Controller(Saver(args.maildir, args.refuse), **kwargs)
    controller.start()
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(args.port_file + ".tmp", args.port_file)

    time.sleep(args.lifetime)
    controller.stop()


if __name__ == "__main__":
    main()
