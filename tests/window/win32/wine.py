"""What the Windows window tests share: paths as the program sees them under Wine, and a
copy of the program installed for the update tests, started under Wine.

Not named test_*, so the build does not run it as a test of its own."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from update_support import Installation  # noqa: E402


def wine_path(path):
    """The path as the program sees it under Wine: on drive Z:, with "\\"."""
    return "Z:" + path.replace("/", "\\")


class WineInstallation(Installation):
    """The installation of update_support, its program run by `wine_run` in the Wine
    prefix `prefix`. Wine gives a program it starts from Linux the appdata folder of its
    own profile, while a program started by another Windows program inherits that one's
    environment; so the program is started by Wine's cmd, told this installation's
    appdata folder. cmd waits for the program and ends with its exit code."""

    def __init__(self, program, wine_run, prefix, folder_name=None, appdata_name=None):
        super().__init__(program)
        self.wine_run, self.prefix = wine_run, prefix
        # Folders named as people name them: the installation's own and its appdata.
        # (Without blanks: Wine's cmd takes the line that starts the program unquoted.)
        if folder_name:
            named = self.root + "-" + folder_name
            os.rename(self.root, named)
            self.root = self.folder = named
            self.appdata = os.path.join(named, "appdata")
            self.home = os.path.join(named, "home")
            self.program = os.path.join(named, "Zelvanto.exe")
        if appdata_name:
            named = os.path.join(self.folder, appdata_name)
            os.rename(self.appdata, named)
            self.appdata = named

    def program_name(self, path):
        return wine_path(path)

    def start(self):
        line = "set APPDATA=%s&& %s" % (wine_path(self.appdata), wine_path(self.program))
        return subprocess.Popen([self.wine_run, self.prefix, "cmd", "/c", line],
                                cwd=self.folder, stdin=subprocess.DEVNULL)

    def program_pid(self, name):
        """The pid of the running program whose file is `name` in this folder, or None."""
        for pid, argv in self.processes():
            if argv[0] == wine_path(self.path(name)):
                return pid
        return None
