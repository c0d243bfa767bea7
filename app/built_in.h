#pragma once
// Values built into the program. They live in one small source file (built_in.cpp),
// compiled with the build's definitions, so that a test copy with another version or
// update server rebuilds that file alone. There is no way to change them at run time.
#include "app/download.h"

#include <string>

// The program's own version number (3 for the program as shipped) is ProgramVersion,
// declared in app/program.h.

// The update server's host, optionally followed by ":" and a port (test copies only).
std::string UpdateServerHost();

// The Ed25519 public key, as 64 hexadecimal digits, that a program file must be signed
// with to be installed (app/signature.h). Empty in a build without a key: such a build
// installs no update.
std::string UpdatePublicKey();

// The limits of the update's two downloads: the version text and the program file. The
// program's are kVersionTextLimits and kProgramLimits; test copies build in shorter ones.
DownloadLimits VersionTextDownloadLimits();
DownloadLimits ProgramDownloadLimits();
