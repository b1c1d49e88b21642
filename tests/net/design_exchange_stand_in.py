#!/usr/bin/python3
"""A stand-in for the design site and the forum, on 127.0.0.1 only: canned list pages, designs to download, an
upload endpoint that records the multipart parts it received, a silent endpoint, the home text, and the forum's
login form over TLS when given a certificate. Prints "PORTS <plain> <tls>" (tls 0 without a certificate) once both
listen. Stops by itself after its time limit. Standard library only."""
import email.parser
import email.policy
import http.server
import ssl
import sys
import threading
import time

LIFETIME = 120  # seconds: a stand-in that its test forgot still ends
LIST_PAGE = (
    "i=7|n=Scout|c=99|rc=3|r=4.5|a=Alice|ai=12|t=fast,cheap|tt=41|pp=20\n"
    "i=8|n=Brick|rc=2|r=1.0|a=Bob|ai=13\n"
    "i=9|=x|x=|n=Odd\n"
    "i=10|a=Nobody\n"
)
DOWNLOADS = {
    "1": '"../x"',
    "2": '"a/b.xml"',
    "4": '"big.xml"',
    "5": '"Scout.xml"',
    "6": '"..."',
    "7": '"Scout.xml"',  # the list's first design
}
DESIGN = b"<design name='Scout'/>\n"
recorded = {"upload": "none", "logins": 0}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, body, headers=()):
        self.send_response(200)
        for key, value in headers:
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path.startswith("/designs?client=1&page="):
            self.reply(LIST_PAGE.encode())
        elif path.startswith("/designs/download/"):
            key = path.rsplit("/", 1)[1]
            body = DESIGN if key != "4" else b"x" * ((1 << 20) + 1)
            headers = [("Content-Disposition", "attachment; filename=" + DOWNLOADS[key])] if key in DOWNLOADS else []
            self.reply(body, headers)
        elif path == "/client/home.txt":
            self.reply(b"Welcome to the exchange #link:x10#Newest designs#link# #img:extern#")
        elif path == "/recorded":
            with lock:
                text = "logins=%d\n%s" % (recorded["logins"], recorded["upload"])
            self.reply(text.encode())
        elif path == "/silent":
            time.sleep(30)
        else:
            self.send_error(404)

    def do_POST(self):
        length = min(int(self.headers.get("Content-Length", "0")), 1 << 20)
        body = self.rfile.read(length)
        if self.path == "/designs/upload":
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + self.headers.get("Content-Type", "").encode() + b"\r\n\r\n" + body)
            parts = []
            for part in message.iter_parts():
                content = part.get_payload(decode=True) or b""
                parts.append("%s|%s|%s" % (part.get_param("name", header="content-disposition"),
                                           part.get_content_type(), content.decode(errors="replace").strip()))
            with lock:
                recorded["upload"] = "\n".join(parts)
            self.reply(b"ok")
        elif self.path == "/index.php?action=login2;wap2":
            with lock:
                recorded["logins"] += 1
            fields = dict(pair.split("=", 1) for pair in body.decode().split("&") if "=" in pair)
            if fields.get("passwrd") == "right%20one" and fields.get("user") == "pilot":
                self.reply(b"<html>Welcome back</html>", [("Set-Cookie", "forum=1; Path=/")])
            else:
                self.reply(b'<span style="color: #ff0000;"><b>\n  Password incorrect \n</b></span>')
        else:
            self.send_error(404)


def serve(server):
    server.serve_forever()


def main():
    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    plain.daemon_threads = True
    servers = [plain]
    tls_port = 0
    if len(sys.argv) == 3:
        secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        secure.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        servers.append(secure)
        tls_port = secure.server_address[1]
    for server in servers:
        threading.Thread(target=serve, args=(server,), daemon=True).start()
    print("PORTS %d %d" % (plain.server_address[1], tls_port), flush=True)
    time.sleep(LIFETIME)


if __name__ == "__main__":
    main()
