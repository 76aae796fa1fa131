"""Stand-ins for the node on the far end of a node program's link: FakeNode0
listens where Station2 connects, FakeNode1 connects where Station1 listens.
Both speak (or abuse) the link's framing, transfer packets back to back:
eight big-endian 32-bit fields (datasize, serviceid, priority, taskid,
portid, timeout, status, sequencenumber) followed by datasize payload bytes,
at most 32 of them."""
import queue
import socket
import struct
import threading
import time

HEADER = struct.Struct(">8I")
MAX_DATA = 32

# Kernel service identifiers and values the fake uses.
PORT_SEND = 0x0308
PORT_RECEIVE = 0x0309
SEMAPHORE_SIGNAL = 0x0208
SEMAPHORE_TEST = 0x0209
RETURN = 0x0007
INFINITE = 0xFFFFFFFE
NO_WAIT = 0
RC_OK, RC_FAIL, RC_TO = 0, 1, 2

# Station2's hubs and tasks, and the node-0 task the fake speaks for.
STDIO_SERVER_PORT = 0x101
STDIO_ANSWER_PORT = 0x102
FAKE_TASK = 0x003

# Host protocol commands.
SHS_PUT_STRING = 10
THS_OPEN_SESSION = 17
THS_OPEN_REPLY = 18
THS_CLOSE_SESSION = 19
THS_TRACE_DATA = 20
# Text one PUT_STRING carries: the payload less the command word and the zero.
SHS_PUT_STRING_MAX_CHARS = MAX_DATA - 4 - 1

# How long to wait for the node to connect, listen or answer.
ANSWER_LIMIT_S = 30
# Interval between connection attempts while the node does not listen yet.
CONNECT_RETRY_S = 0.05


def packet(service, port, data=b"", task=FAKE_TASK, priority=128, timeout=INFINITE, status=0, sequence=1,
           datasize=None):
    """The bytes of one transfer packet; datasize defaults to len(data)."""
    size = len(data) if datasize is None else datasize
    return HEADER.pack(size, service, priority, task, port, timeout, status, sequence) + data


def words(*values):
    return b"".join(struct.pack(">I", v) for v in values)


def put_string(text):
    """PUT_STRING requests to Station2's stdio host server that print text:
    one per SHS_PUT_STRING_MAX_CHARS characters, as the client cuts it."""
    raw = text.encode()
    return b"".join(packet(PORT_SEND, STDIO_SERVER_PORT,
                           words(SHS_PUT_STRING) + raw[i:i + SHS_PUT_STRING_MAX_CHARS] + b"\0")
                    for i in range(0, len(raw), SHS_PUT_STRING_MAX_CHARS))


class Received:
    """A transfer packet the node sent."""

    def __init__(self, header, data):
        (self.datasize, self.service, self.priority, self.task, self.port, self.timeout, self.status,
         self.sequence) = header
        self.data = data


class FakePeer:
    """One end of a link with a node program. A reader thread collects what
    the node sends, so the node never blocks on a full socket."""

    def __init__(self):
        self.connection = None
        self.received = queue.Queue()
        self._reader = None

    def _start_reading(self, connection):
        self.connection = connection
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._reader = threading.Thread(target=self._read_packets, daemon=True)
        self._reader.start()

    def ended(self, limit_s=ANSWER_LIMIT_S):
        """Whether the node closed the link (its reader saw the end) in time."""
        if self._reader is None:
            return False
        self._reader.join(limit_s)
        return not self._reader.is_alive()

    def _read_exactly(self, count):
        chunks = b""
        while len(chunks) < count:
            chunk = self.connection.recv(count - len(chunks))
            if not chunk:
                return None
            chunks += chunk
        return chunks

    def _read_packets(self):
        try:
            while True:
                header = self._read_exactly(HEADER.size)
                if header is None:
                    return
                fields = HEADER.unpack(header)
                data = self._read_exactly(min(fields[0], MAX_DATA)) if fields[0] else b""
                if data is None:
                    return
                self.received.put(Received(fields, data))
        except OSError:
            return

    def send(self, data):
        self.connection.sendall(data)

    def next_where(self, condition):
        """The next packet from the node that satisfies condition, or None."""
        while True:
            try:
                item = self.received.get(timeout=ANSWER_LIMIT_S)
            except queue.Empty:
                return None
            if condition(item):
                return item

    def ask_stdio_server(self, request_data, sequence):
        """Sends request_data to the stdio host server's input port and takes
        the server's reply from its answer port, as a client task would (the
        server's lock is left alone: nobody else talks to the server in these
        tests). The reply's payload, or None when none came."""
        self.send(packet(PORT_SEND, STDIO_SERVER_PORT, request_data, sequence=sequence))
        self.send(packet(PORT_RECEIVE, STDIO_ANSWER_PORT, sequence=sequence + 1))
        answer = self.next_where(lambda p: p.service == RETURN and p.sequence == sequence + 1)
        return answer.data if answer is not None else None

    def hang_up(self):
        if self.connection is not None:
            # shutdown, not just close: the reader thread's pending receive
            # keeps the socket open, and no end would reach the node.
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass  # the node closed the link first
            self.connection.close()
            self.connection = None

    def close(self):
        self.hang_up()


class FakeNode0(FakePeer):
    """Listens on a free loopback port; accept() takes Station2's connection."""

    def __init__(self):
        super().__init__()
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]

    def accept(self):
        self.listener.settimeout(ANSWER_LIMIT_S)
        connection, _ = self.listener.accept()
        self._start_reading(connection)

    def close(self):
        super().close()
        self.listener.close()


class FakeNode1(FakePeer):
    """Connects to Station1, which listens on the given loopback port."""

    def __init__(self, port):
        super().__init__()
        self.port = port

    def connect(self):
        """Connects once Station1 listens; False when it never did in time."""
        deadline = time.monotonic() + ANSWER_LIMIT_S
        while True:
            try:
                self._start_reading(socket.create_connection(("127.0.0.1", self.port)))
                return True
            except ConnectionRefusedError:
                if time.monotonic() > deadline:
                    return False
                time.sleep(CONNECT_RETRY_S)
