// The text/uri-list of a drop: which lines name local files, and how they are decoded.
#include "platform/uri_list.h"

#include <gtest/gtest.h>

namespace {

TEST(UriList, LocalFilesAreDecodedInOrder) {
    const struct {
        const char* list;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///home/anna/Fotos\r\nfile:///home/anna/a%20b.txt\r\n",
         {"/home/anna/Fotos", "/home/anna/a b.txt"}},
        {"file://localhost/tmp/x\nfile://LOCALHOST/tmp/y", {"/tmp/x", "/tmp/y"}},
        {"# a comment\r\nfile:/tmp/kurz\r\n", {"/tmp/kurz"}},
        {"/tmp/schon dekodiert\r\n", {"/tmp/schon dekodiert"}},
        {"file:///tmp/Gr%C3%BC%C3%9Fe/%E2%82%AC",
         {"/tmp/Gr\xC3\xBC\xC3\x9F"
          "e/\xE2\x82\xAC"}},
        // Another host, another scheme, broken escapes and NUL bytes name nothing here.
        {"file://server/share/a\r\nhttp://example.org/a\r\nfile:///a%2\r\nfile:///a%00b\r\n"
         "file:///a%zzb\r\nrelative\r\n",
         {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uri_list::LocalPaths(c.list), c.paths) << c.list;
}

} // namespace
