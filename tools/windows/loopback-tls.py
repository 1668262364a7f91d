#!/usr/bin/env python3
"""TLS servers on 127.0.0.1 for the Windows smoke test; each stops by itself.

    loopback-tls.py relay <cert> <key> <plain port> <seconds>
        TLS in front of a plain game server on 127.0.0.1:<plain port>, byte for byte.
    loopback-tls.py news <cert> <key> <body file> <seconds>
        HTTPS: GET /content/news.php answers the file's bytes as text/html.

Prints "listening on 127.0.0.1:<port>" first, then one line per finished TLS handshake or
request, flushed, so a script can wait for them in the output file.
"""
import http.server
import os
import socket
import ssl
import sys
import threading


def say(text):
    print(text, flush=True)


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    return context


def stop_after(seconds):
    timer = threading.Timer(seconds, lambda: os._exit(0))
    timer.daemon = True
    timer.start()


def pump(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    for s in (source, target):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def relay(cert, key, plain_port, seconds):
    context = tls_context(cert, key)
    server = socket.create_server(("127.0.0.1", 0))
    stop_after(float(seconds))
    say("listening on 127.0.0.1:%d" % server.getsockname()[1])
    while True:
        client, _ = server.accept()
        try:
            secure = context.wrap_socket(client, server_side=True)
        except (ssl.SSLError, OSError) as error:
            say("handshake failed: %s" % error)
            client.close()
            continue
        say("handshake done: %s %s" % (secure.version(), secure.cipher()[0]))
        game = socket.create_connection(("127.0.0.1", int(plain_port)))
        threading.Thread(target=pump, args=(secure, game), daemon=True).start()
        threading.Thread(target=pump, args=(game, secure), daemon=True).start()


def news(cert, key, body_file, seconds):
    body = open(body_file, "rb").read()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            found = self.path == "/content/news.php"
            self.send_response(200 if found else 404)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body) if found else 0))
            self.end_headers()
            if found:
                self.wfile.write(body)
            say("request %s %d" % (self.path, 200 if found else 404))

        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.socket = tls_context(cert, key).wrap_socket(server.socket, server_side=True)
    stop_after(float(seconds))
    say("listening on 127.0.0.1:%d" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    roles = {"relay": relay, "news": news}
    if len(sys.argv) != 6 or sys.argv[1] not in roles:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    roles[sys.argv[1]](*sys.argv[2:])
