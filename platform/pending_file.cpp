#include "platform/pending_file.h"

namespace host {

PendingFile::~PendingFile() {
    DiscardPendingFile(*this);
}

} // namespace host
