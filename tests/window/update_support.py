"""Shared pieces of the update tests: a private nginx on 127.0.0.1 as the update server,
and a copy of the program installed in a folder of its own, with its processes. Its
windows are found and closed with x_session."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

from x_session import check, fail, poll

VERSION_PATH = "update/version.txt"
PROGRAM_PATH = "programs/Zelvanto.exe"


def port_in_use(port):
    with socket.socket() as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


class UpdateServer:
    """nginx from the system, started with its own configuration, pid, log and temp
    folders, serving `root` on 127.0.0.1:port. The system's nginx is never touched."""

    def __init__(self, folder, port):
        self.prefix = os.path.join(folder, "nginx")
        self.root = os.path.join(self.prefix, "root")
        self.port = port
        self.process = None
        for sub in ("root/update", "root/programs", "temp"):
            os.makedirs(os.path.join(self.prefix, sub), exist_ok=True)

    def offer(self, version_text, program_bytes):
        """Serves both files; a version text of None is not served (404)."""
        if version_text is not None:
            with open(os.path.join(self.root, VERSION_PATH), "wb") as f:
                f.write(version_text)
        with open(os.path.join(self.root, PROGRAM_PATH), "wb") as f:
            f.write(program_bytes)

    def start(self):
        check(not port_in_use(self.port), "port %d on 127.0.0.1 is already in use" % self.port)
        p = self.prefix
        temp = os.path.join(p, "temp")
        conf = os.path.join(p, "nginx.conf")
        with open(conf, "w") as f:
            f.write(f"""daemon off;
master_process off;
worker_processes 1;
pid {p}/nginx.pid;
error_log {p}/error.log info;
events {{ worker_connections 64; }}
http {{
    access_log {p}/access.log;
    client_body_temp_path {temp}/body;
    proxy_temp_path {temp}/proxy;
    fastcgi_temp_path {temp}/fastcgi;
    uwsgi_temp_path {temp}/uwsgi;
    scgi_temp_path {temp}/scgi;
    default_type application/octet-stream;
    server {{
        listen 127.0.0.1:{self.port};
        root {self.root};
    }}
}}
""")
        nginx = shutil.which("nginx") or "/usr/sbin/nginx"
        self.process = subprocess.Popen(
            [nginx, "-p", p + "/", "-c", conf, "-e", os.path.join(p, "error.log")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        if not poll(lambda: port_in_use(self.port) or self.process.poll() is not None, 10) \
                or self.process.poll() is not None:
            fail("nginx did not start:\n" + self.log("error.log"))

    def requests(self):
        """The request lines in the access log, e.g. 'GET /update/version.txt HTTP/1.1'."""
        lines = []
        for line in self.log("access.log").splitlines():
            if '"' in line:
                lines.append(line.split('"')[1])
        return lines

    def log(self, name):
        try:
            with open(os.path.join(self.prefix, name)) as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


# The installation folder and the appdata folder are named with names people have
# (tests/data/everyday_names.txt): the update must work wherever a program is installed.
INSTALLATION_NAME = "\u0141\u00f3d\u017a \u2013 \u017c\u00f3\u0142w Programme"
APPDATA_NAME = "\u0130stanbul \u0131\u015f\u0131k \u65e5\u672c\u8a9e appdata"


class Installation:
    """A folder holding the program copied as Zelvanto.exe, its settings file as after an
    earlier start, an appdata folder, and a home of its own. With `everyday_names` the
    installation and appdata folders are named with Polish, Turkish and Japanese letters
    below the temporary root, which then holds the update server's files beside them
    (nginx wants a plain path); else the root is the installation folder itself."""

    def __init__(self, program, everyday_names=False):
        self.root = tempfile.mkdtemp(prefix="zelvanto-update-")
        self.folder = os.path.join(self.root, INSTALLATION_NAME) if everyday_names else self.root
        self.appdata = os.path.join(self.folder,
                                    APPDATA_NAME if everyday_names else "appdata")
        self.home = os.path.join(self.folder, "home")
        os.makedirs(self.appdata)
        os.makedirs(self.home)
        self.program = os.path.join(self.folder, "Zelvanto.exe")
        shutil.copyfile(program, self.program)
        os.chmod(self.program, 0o755)
        self.write("settings.prefs", b"Version = 3\r\n")

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def start(self):
        env = dict(os.environ)
        env.pop("XDG_CONFIG_HOME", None)
        env["appdata"] = self.appdata
        env["HOME"] = self.home
        return subprocess.Popen([self.program], cwd=self.folder, env=env,
                                stdin=subprocess.DEVNULL)

    def program_name(self, path):
        """`path` as the program names it (argv[0], its own file): a Linux path here."""
        return path

    def processes(self):
        """(pid, argv) of every process whose program file lies in this folder."""
        folder = self.program_name(self.folder)
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    argv = f.read().split(b"\0")[:-1]
                with open("/proc/%s/stat" % entry) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            # Wine pads a Windows program's argument list with empty ones.
            while argv and not argv[-1]:
                argv.pop()
            if state == "Z" or not argv:
                continue
            name = os.fsdecode(argv[0])
            if name[:max(name.rfind("/"), name.rfind("\\"))] == folder:
                found.append((int(entry), [os.fsdecode(a) for a in argv]))
        return found

    def remove(self):
        for pid, _ in self.processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)


def program_form(host_path):
    return host_path.replace("/", "\\")



SIGN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                    "sign-program")
# The key pair the test copies were built with, made when the build folder was configured.
# The Windows build names its folder on Wine's drive Z:, as its test programs see it.
_BUILD_DIR = os.environ.get("ZELVANTO_BUILD_DIR", ".")
TEST_KEY = os.path.join(_BUILD_DIR[2:] if _BUILD_DIR.startswith("Z:") else _BUILD_DIR,
                        "test-keys", "update.key")


def signed_program(program, version, key=TEST_KEY):
    """The bytes of the file `program` followed by its signature trailer for `version`,
    made by the signing script with `key` (the test copies' key unless given another),
    as the update server offers them."""
    with tempfile.TemporaryDirectory() as folder:
        signed = os.path.join(folder, "signed")
        subprocess.run([sys.executable, SIGN, "sign", "--key", key, "--version", str(version),
                        program, signed], check=True)
        with open(signed, "rb") as f:
            return f.read()


def other_key(folder):
    """A key pair the test copies do not know; returns the secret key's path."""
    secret = os.path.join(folder, "other.key")
    subprocess.run([sys.executable, SIGN, "keygen", secret, secret + ".pub"], check=True)
    return secret


def refused_offers(new_copy, folder):
    """(case, bytes) pairs: what the update server may offer as version 4 that must not be
    installed. `new_copy` is the version-4 program; `folder` takes a key pair the test
    copies do not know and a page that is no program."""
    with open(new_copy, "rb") as f:
        program = f.read()
    good = signed_program(new_copy, 4)
    flipped = bytearray(good)
    flipped[len(program) // 2] ^= 0x01
    page = os.path.join(folder, "page.html")
    with open(page, "wb") as f:
        f.write(b"<html><body>Wartungsarbeiten</body></html>\n")
    return [
        ("truncated program", good[: len(good) // 2]),
        ("no program", b"<html><body>Wartungsarbeiten</body></html>\n"),
        ("unsigned", program),
        ("other key", signed_program(new_copy, 4, other_key(folder))),
        ("other version", signed_program(new_copy, 5)),
        ("cut trailer", good[:-20]),
        ("flipped program byte", bytes(flipped)),
        ("trailer on no program", signed_program(page, 4)),
    ]


def check_nothing_installed(case, install, server):
    """After a refused offer: the folder holds what it held, version 3 is still recorded,
    the appdata folder is empty, and the server was asked for the version and the
    program once each."""
    names = sorted(os.listdir(install.folder))
    expected = ["Zelvanto.exe", os.path.basename(install.appdata), "home", "settings.prefs"]
    if install.root == install.folder:
        expected.append("nginx")
    check(names == sorted(expected),
          "%s: the folder holds %s" % (case, names))
    check(install.read("settings.prefs") == b"Version = 3\r\n",
          "%s: settings.prefs holds %r" % (case, install.read("settings.prefs")))
    check(os.listdir(install.appdata) == [],
          "%s: appdata holds %s" % (case, os.listdir(install.appdata)))
    check(server.requests() == ["GET /update/version.txt HTTP/1.1",
                                "GET /programs/Zelvanto.exe HTTP/1.1"],
          "%s: requests %s" % (case, server.requests()))
