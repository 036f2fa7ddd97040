// Writes the seeds of the back-end response parser's fuzz target: a read size byte, then replies with a
// length (two on one connection), a chunked one, one up to the close, a huge length and a bad chunk.
#include "WriteSeed.h"

bool WriteBackEndReplySeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"two-replies.txt", "\x03HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdHTTP/1.1 404 Not Found\r\n"
                            "Content-Length: 9\r\nSet-Cookie: a\r\n\r\nnot found"},
        {"chunked.txt", "\x07HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;x\r\npedia\r\n"
                        "0\r\nT: 1\r\n\r\n"},
        {"close.txt", "\x3fHTTP/1.1 200\r\nServer: x\r\n\r\nup to the close"},
        {"huge-length.txt", "\x10HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\nabc"},
        {"bad-chunk.txt", "\x05HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
