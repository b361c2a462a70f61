#!/usr/bin/env python3
"""A print server for tests, in place of a CUPS daemon: it answers the IPP requests that a CUPS
client makes to list one queue and print on it, keeps each printed document as FOLDER/job-NNN.pdf
and writes each job's name, in the order the jobs came, into FOLDER/jobs.txt.

Usage: fake_print_server.py FOLDER QUEUE
It writes the port it listens on (127.0.0.1) to standard output, then serves until it is killed.
Point a client at it with CUPS_SERVER=127.0.0.1:PORT.
While FOLDER/refuse exists the queue is listed but refuses every job (not accepting jobs); while
FOLDER/removed exists it is listed but a job for it finds no such queue (removed since it was
listed)."""
import http.server, socketserver, struct, sys, os, threading

FOLDER, QUEUE = sys.argv[1], sys.argv[2]
jobs = [0]
lock = threading.Lock()

def attr(tag, name, value):
    if isinstance(value, int) and tag in (0x21, 0x23):
        v = struct.pack('>i', value)
    elif tag == 0x22:
        v = bytes([1 if value else 0])
    else:
        v = value.encode() if isinstance(value, str) else value
    n = name.encode()
    return bytes([tag]) + struct.pack('>H', len(n)) + n + struct.pack('>H', len(v)) + v

def more(tag, value):
    return attr(tag, '', value)

def parse(body):
    op = struct.unpack('>H', body[2:4])[0]
    rid = struct.unpack('>I', body[4:8])[0]
    i, attrs = 8, {}
    name = None
    while i < len(body):
        tag = body[i]; i += 1
        if tag == 0x03: break
        if tag < 0x10: continue
        nl = struct.unpack('>H', body[i:i+2])[0]; i += 2
        n = body[i:i+nl].decode(errors='replace'); i += nl
        vl = struct.unpack('>H', body[i:i+2])[0]; i += 2
        v = body[i:i+vl]; i += vl
        if n: name = n; attrs.setdefault(n, []).append(v)
        elif name: attrs[name].append(v)
    return op, rid, attrs, body[i:]

def printer_attrs(port):
    uri = 'ipp://127.0.0.1:%d/printers/%s' % (port, QUEUE)
    a = bytes([0x04])
    a += attr(0x42, 'printer-name', QUEUE)
    a += attr(0x45, 'printer-uri-supported', uri)
    a += attr(0x45, 'device-uri', 'file:///dev/null')
    a += attr(0x23, 'printer-state', 3)
    a += attr(0x21, 'printer-type', 0x0004 | 0x0008 | 0x1000)
    a += attr(0x22, 'printer-is-accepting-jobs', True)
    a += attr(0x22, 'printer-is-shared', False)
    a += attr(0x41, 'printer-info', 'Zolven test queue')
    a += attr(0x41, 'printer-location', '')
    a += attr(0x41, 'printer-make-and-model', 'Zolven test PDF')
    a += attr(0x44, 'printer-state-reasons', 'none')
    a += attr(0x49, 'document-format-supported', 'application/pdf') + more(0x49, 'application/octet-stream')
    a += attr(0x49, 'document-format-default', 'application/pdf')
    a += attr(0x44, 'media-supported', 'iso_a4_210x297mm') + more(0x44, 'na_letter_8.5x11in')
    a += attr(0x44, 'media-default', 'iso_a4_210x297mm')
    a += attr(0x44, 'media-ready', 'iso_a4_210x297mm')
    a += attr(0x23, 'orientation-requested-supported', 3) + more(0x23, 4)
    a += attr(0x23, 'orientation-requested-default', 3)
    a += attr(0x21, 'copies-default', 1)
    a += attr(0x33, 'copies-supported', struct.pack('>ii', 1, 1))
    a += attr(0x44, 'sides-supported', 'one-sided')
    a += attr(0x44, 'sides-default', 'one-sided')
    a += attr(0x44, 'print-color-mode-supported', 'color')
    a += attr(0x44, 'print-color-mode-default', 'color')
    a += attr(0x32, 'printer-resolution-default', struct.pack('>iib', 600, 600, 3))
    a += attr(0x32, 'printer-resolution-supported', struct.pack('>iib', 600, 600, 3))
    a += attr(0x44, 'uri-security-supported', 'none')
    a += attr(0x44, 'uri-authentication-supported', 'none')
    a += attr(0x44, 'ipp-versions-supported', '1.1') + more(0x44, '2.0')
    a += attr(0x23, 'operations-supported', 0x0002) + b''.join(more(0x23, o) for o in (0x0004, 0x0005, 0x0006, 0x0008, 0x0009, 0x000A, 0x000B, 0x4001, 0x4002))
    return a

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *a): pass
    def read_body(self):
        if self.headers.get('Transfer-Encoding', '').lower() == 'chunked':
            out = b''
            while True:
                size = int(self.rfile.readline().split(b';')[0].strip() or b'0', 16)
                if size == 0:
                    while self.rfile.readline() not in (b'\r\n', b'\n', b''): pass
                    return out
                out += self.rfile.read(size); self.rfile.readline()
        return self.rfile.read(int(self.headers.get('Content-Length', 0)))
    def reply(self, rid, groups, status=0):
        body = b'\x02\x00' + struct.pack('>HI', status, rid) + bytes([0x01]) + \
            attr(0x47, 'attributes-charset', 'utf-8') + attr(0x48, 'attributes-natural-language', 'en') + groups + b'\x03'
        self.send_response(200)
        self.send_header('Content-Type', 'application/ipp')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers()
    def do_HEAD(self):
        self.do_GET()
    def do_POST(self):
        body = self.read_body()
        op, rid, attrs, data = parse(body)
        port = self.server.server_address[1]
        # A request about a queue names it in its printer-uri: only ours is known.
        uri = attrs.get('printer-uri', [b''])[0].decode(errors='replace')
        if op in (0x000B, 0x0002, 0x0005) and uri and not uri.endswith('/printers/' + QUEUE):
            self.reply(rid, b'', 0x0406)  # client-error-not-found
            return
        if op in (0x0002, 0x0005):
            if os.path.exists(os.path.join(FOLDER, 'refuse')):
                self.reply(rid, b'', 0x0506)  # server-error-not-accepting-jobs
                return
            if os.path.exists(os.path.join(FOLDER, 'removed')):
                self.reply(rid, b'', 0x0406)  # client-error-not-found
                return
        if op in (0x4001, 0x4002, 0x000B):
            self.reply(rid, printer_attrs(port))
        elif op in (0x0002, 0x0005):
            with lock:
                jobs[0] += 1; job = jobs[0]
                name = attrs.get('job-name', [b''])[0].decode(errors='replace')
                with open(os.path.join(FOLDER, 'jobs.txt'), 'a') as log:
                    log.write(name + '\n')
            if op == 0x0002: self.save(job, data)
            self.reply(rid, bytes([0x02]) + attr(0x21, 'job-id', job) + attr(0x45, 'job-uri', 'ipp://127.0.0.1:%d/jobs/%d' % (port, job)) + attr(0x23, 'job-state', 5))
        elif op == 0x0006:
            job = struct.unpack('>i', attrs.get('job-id', [b'\0\0\0\0'])[0])[0]
            self.save(job, data)
            self.reply(rid, bytes([0x02]) + attr(0x21, 'job-id', job) + attr(0x23, 'job-state', 9))
        elif op in (0x0009, 0x000A):
            self.reply(rid, b'')
        else:
            self.reply(rid, b'', 0x0501)
    def save(self, job, data):
        if data:
            with open(os.path.join(FOLDER, 'job-%03d.pdf' % job), 'ab') as f: f.write(data)

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

srv = Server(('127.0.0.1', 0), Handler)
print(srv.server_address[1], flush=True)
srv.serve_forever()
