/*
 * Exposes values fixed at build time: the program version, update host and signing key come from
 * the build's definitions, which the checks below require, and both download-limit getters return
 * constants from app/download.h.
 */
#include "app/built_in.h"
#include "app/program.h"

#ifndef ZELVANTO_PROGRAM_VERSION
#error "ZELVANTO_PROGRAM_VERSION must be defined by the build"
#endif
#ifndef ZELVANTO_UPDATE_HOST
#error "ZELVANTO_UPDATE_HOST must be defined by the build"
#endif
#ifndef ZELVANTO_UPDATE_PUBLIC_KEY
#error "ZELVANTO_UPDATE_PUBLIC_KEY must be defined by the build (empty for none)"
#endif

const int ProgramVersion = ZELVANTO_PROGRAM_VERSION;

std::string UpdateServerHost() {
    return ZELVANTO_UPDATE_HOST;
}

std::string UpdatePublicKey() {
    return ZELVANTO_UPDATE_PUBLIC_KEY;
}

DownloadLimits VersionTextDownloadLimits() {
    return kVersionTextLimits;
}

DownloadLimits ProgramDownloadLimits() {
    return kProgramLimits;
}
