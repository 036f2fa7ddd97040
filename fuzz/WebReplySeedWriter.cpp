// Writes the seeds of the web reply reader's fuzz target: a login, a keep-alive, an item list, an error
// with its texts, a game function, a reply without a head and one whose function is no number.
#include "WriteSeed.h"

bool WriteWebReplySeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"login.txt", "HTTP/1.1 200 OK\r\nContent-Length: 44\r\n\r\nf|15|r|s|u|bob|t|7|tke|30|tk|abc|sid|s-1|"},
        {"keep-alive.txt", "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\nf|16|r|s|x|12|"},
        {"items.txt", "HTTP/1.1 200 OK\r\nContent-Length: 27\r\n\r\nf|95|r|s|1^2^a|3^4^b|5^6^c"},
        {"reply-83.txt", "f|83|r|s|a|1|b|2|c|d|e|f"},
        {"login-error.txt", "f|15|r|e|206|Too many|tries|"},
        {"register-error.txt", "f|11|r|e|48|u|bobby|"},
        {"game.txt", "g|12|r|s|"},
        {"no-head.txt", "hello"},
        {"bad-function.txt", "f|sixty|r|s|"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
