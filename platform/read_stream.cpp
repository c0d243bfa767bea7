// The copy loops' read stream, over the win:: calls of either host.
#include "platform/files.h"

namespace host {

ReadStream::ReadStream(const std::string& path) {
    if (path.empty()) return;
    file_.reset(win::CreateFileA(path.c_str(), win::GENERIC_READ,
                                 win::FILE_SHARE_READ | win::FILE_SHARE_WRITE, win::OPEN_EXISTING,
                                 win::FILE_ATTRIBUTE_NORMAL));
}

std::uint32_t ReadStream::Read(void* buffer, std::uint32_t size) {
    if (!file_) return 0;
    std::uint32_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < size) {
        win::DWORD n = 0;
        if (!win::ReadFile(file_.get(), p + done, size - done, &n) || n == 0) {
            ended_ = true; // the end, or an error: either way no more data comes
            break;
        }
        done += n;
    }
    return done;
}

bool ReadStream::AtEnd() const {
    if (!file_ || ended_) return true;
    std::int64_t position = 0, size = 0;
    if (!win::SetFilePointerEx(file_.get(), 0, &position, win::FILE_CURRENT) ||
        !win::GetFileSizeEx(file_.get(), &size))
        return true;
    return position >= size;
}

} // namespace host
