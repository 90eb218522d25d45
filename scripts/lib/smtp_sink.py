"""SMTP sink for the tests: two listeners on loopback, nothing relayed.

The main listener offers STARTTLS and, after TLS only, AUTH PLAIN/LOGIN with the test account;
mail without a login is accepted too. The plain listener offers no TLS but advertises AUTH in
the clear, as a careless server would, and logs every byte it receives, so tests can check
that no password was sent to it.

Each accepted message is written as one JSON file into the mail folder: envelope, TLS and login
state, the raw message and its parsed headers and parts. Special recipients: KALVORA_TEST_SMTP_
REFUSE is refused at RCPT, _DROP drops the connection at RCPT, _SLOW answers RCPT after a pause.

Environment: KALVORA_TEST_SMTP_USER, _PASSWORD, _REFUSE, _DROP, _SLOW. Arguments: the folder
(cert.pem, key.pem there; mail/, plain/ and ports written there).
"""

import asyncio
import email
import email.policy
import itertools
import json
import logging
import os
import signal
import ssl
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

FOLDER = sys.argv[1]
MAILDIR = os.path.join(FOLDER, "mail")
PLAINLOG = os.path.join(FOLDER, "plain")
USER = os.environ["KALVORA_TEST_SMTP_USER"].encode()
PASSWORD = os.environ["KALVORA_TEST_SMTP_PASSWORD"].encode()
REFUSE = os.environ["KALVORA_TEST_SMTP_REFUSE"].lower()
DROP = os.environ["KALVORA_TEST_SMTP_DROP"].lower()
SLOW = os.environ["KALVORA_TEST_SMTP_SLOW"].lower()
counter = itertools.count(1)


def write_json(folder, data):
    name = "%d-%06d" % (time.time_ns(), next(counter))
    tmp = os.path.join(folder, "." + name + ".tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=True, indent=1)
    os.replace(tmp, os.path.join(folder, name + ".json"))


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == USER
          and auth_data.password == PASSWORD)
    if ok:
        return AuthResult(success=True, auth_data=auth_data.login.decode())
    return AuthResult(success=False, handled=False)


class Handler:
    def __init__(self, listener):
        self.listener = listener

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        a = address.lower()
        if a == REFUSE:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        if a == DROP:
            (server._original_transport or server.transport).abort()
            return "421 4.4.2 Connection dropped"
        if a == SLOW:
            await asyncio.sleep(0.5)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            try:
                text = part.get_content()
            except Exception as e:  # a damaged part is a finding, not a crash
                text = "<undecodable: %s>" % e
            parts.append({"content_type": part.get_content_type(),
                          "charset": part.get_content_charset(),
                          "transfer_encoding": part.get("Content-Transfer-Encoding", ""),
                          "text": text})
        write_json(MAILDIR, {
            "listener": self.listener,
            "peer": list(session.peer),
            "tls": session.ssl is not None,
            "authenticated": bool(session.authenticated),
            "auth_user": session.auth_data if session.authenticated else None,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "raw": raw.decode("latin-1"),
            "raw_is_ascii": all(b < 128 for b in raw),
            "headers": [[k, str(v)] for k, v in msg.items()],
            "raw_headers": [[k, v] for k, v in msg.raw_items()],
            "content_type": msg.get_content_type(),
            "parts": parts,
        })
        return "250 OK queued"


class LoggingSMTP(SMTP):
    """Writes every byte a client sends into one log file per connection."""

    def connection_made(self, transport):
        if getattr(self, "_log", None) is None:
            name = "%d-%06d.log" % (time.time_ns(), next(counter))
            self._log = open(os.path.join(PLAINLOG, name), "ab", buffering=0)
        super().connection_made(transport)

    def data_received(self, data):
        self._log.write(data)
        super().data_received(data)

    def connection_lost(self, error):
        super().connection_lost(error)
        self._log.close()


async def main():
    # aiosmtpd warns about its own deprecated login_data on every login.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    os.makedirs(MAILDIR, exist_ok=True)
    os.makedirs(PLAINLOG, exist_ok=True)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(FOLDER, "cert.pem"), os.path.join(FOLDER, "key.pem"))
    loop = asyncio.get_running_loop()
    tls = await loop.create_server(
        lambda: SMTP(Handler("tls"), hostname="kalvora-test", ident="Kalvora test SMTP",
                     tls_context=context, authenticator=authenticator,
                     auth_require_tls=True, auth_required=False),
        "127.0.0.1", 0)
    plain = await loop.create_server(
        lambda: LoggingSMTP(Handler("plain"), hostname="kalvora-test-plain",
                            ident="Kalvora test SMTP (plain)", authenticator=authenticator,
                            auth_require_tls=False, auth_required=False),
        "127.0.0.1", 0)
    stop = loop.create_future()
    for s in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(s, lambda: stop.done() or stop.set_result(None))
    ports = "%d %d\n" % (tls.sockets[0].getsockname()[1], plain.sockets[0].getsockname()[1])
    with open(os.path.join(FOLDER, ".ports"), "w") as f:
        f.write(ports)
    os.replace(os.path.join(FOLDER, ".ports"), os.path.join(FOLDER, "ports"))
    await stop
    tls.close()
    plain.close()


asyncio.run(main())
