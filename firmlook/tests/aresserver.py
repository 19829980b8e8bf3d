#!/usr/bin/env python3
"""Stand-in register server on 127.0.0.1 for the lookup's end-to-end tests.

usage: aresserver.py LOGFILE DATADIR REPLY...

Each GET takes the next REPLY (the last one repeats) and its path and query are appended
to LOGFILE, followed by a line "Accept: ..." when the request asks for a type. A REPLY is "STATUS:FILE" (the file's bytes from DATADIR as the body),
"STATUS" (a short text body, or none for 204/304), "silent" (the connection is held
open and never answered), "endless" (status 200 and a body without a length that never
ends, sent as fast as the client reads) or "trickle" (the same, one small piece a tenth of
a second). The chosen port is printed on the first line of stdout.
"""
import http.server
import os
import sys
import threading
import time

log_path, data_dir, replies = sys.argv[1], sys.argv[2], sys.argv[3:]
lock = threading.Lock()
served = 0


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        global served
        with lock:
            reply = replies[min(served, len(replies) - 1)]
            served += 1
            with open(log_path, "a", encoding="utf-8") as log:
                log.write(self.path + "\n")
                if self.headers.get("Accept", "*/*") != "*/*":
                    log.write("Accept: " + self.headers.get("Accept") + "\n")
        if reply == "silent":
            time.sleep(3600)
            return
        if reply in ("endless", "trickle"):
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.end_headers()
            piece = b"<D:T>" + b"x" * 65536 + b"</D:T>\n"
            try:
                self.wfile.write(b"<are:Ares_odpovedi><D:PZA>1</D:PZA>\n")
                while True:
                    if reply == "trickle":
                        self.wfile.write(b"<D:T>x</D:T>\n")
                        self.wfile.flush()
                        time.sleep(0.1)
                    else:
                        self.wfile.write(piece)
            except OSError:
                pass  # the client stopped reading
            return
        status, _, name = reply.partition(":")
        status = int(status)
        if name:
            with open(os.path.join(data_dir, name), "rb") as f:
                body = f.read()
        elif status in (204, 304):
            body = b""
        else:
            body = b"status %d" % status
        self.send_response(status)
        json = name.endswith(".json") or self.headers.get("Accept") == "application/json"
        self.send_header("Content-Type", "application/json" if json else "text/xml")
        if status not in (204, 304):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
