// Writes the seeds of the reply framing's fuzz target: a read size byte, then a reply with a length, a
// chunked one, one up to the close, a cut one and one with a huge length.
#include "WriteSeed.h"

bool WriteHttpReplySeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"length.txt", "\x02HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcdefghij"},
        {"chunked.txt",
         "\x07HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n"},
        {"close.txt", "\x3fHTTP/1.0 200 OK\r\nServer: x\r\n\r\nup to the close"},
        {"cut.txt", "\x01HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
        {"huge-length.txt", "\x10HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc"},
        {"bad-chunk.txt", "\x05HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
