#!/usr/bin/env python3
"""Stand-in register server on 127.0.0.1 for the lookup's end-to-end tests.

usage: aresserver.py LOGFILE DATADIR REPLY...

Each GET takes the next REPLY (the last one repeats) and its path and query are appended
to LOGFILE. A REPLY is "STATUS:FILE" (the file's bytes from DATADIR as the body),
"STATUS" (a short text body, or none for 204/304) or "silent" (the connection is held
open and never answered). The chosen port is printed on the first line of stdout.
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
        if reply == "silent":
            time.sleep(3600)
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
        self.send_header("Content-Type", "text/xml")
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
