// Bytes on the wire per press of PS教程 against Debian's nginx, plain (nginx's defaults) and
// compressed (docs/publishing.md's settings), for generated catalogs of 1,000, 10,000 and 50,000
// tutorials: the first press (200) and an unchanged one (304), as nginx's access log counts them,
// and the time each fetch took on loopback. Prints figures; asserts nothing.
//   usage: tests/net/with_nginx.sh cmake/wine_exec.sh KIND PREFIX BUILD/bench/net/bench.net.wire_bytes.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/catalog_generator.h"
#include "net/http.h"
#include "tests/net/nginx_site.h"

namespace {

// Milliseconds since an arbitrary origin (counter ticks times 1000 over ticks per second), so only
// the difference between two calls means anything.
double Now()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Sorts its own copy and takes the element at size/2, the upper middle for even counts: 5 rounds
// give the third smallest, 4 give the third of four. An empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    nettest::NginxSite site;
    if (!site.Open()) {
        std::fprintf(stderr, "run through tests/net/with_nginx.sh\n");
        return 2;
    }
    // A non-numeric or non-positive argument parses to 0 or less and is raised to 1; without one,
    // 5 rounds.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%8s %10s | %-5s %10s %8s %9s | %7s\n", "entries", "catalog", "wire", "200 bytes", "ratio", "200 ms",
                "304 B");
    // Requests this run has made so far; nginx must report at least this many lines, and the last
    // two are this round's pair.
    size_t logged = 0;
    // Raised before each publish, so the three catalogs go out as versions 1, 2 and 3.
    int version = 0;
    for (int entries : {1000, 10000, 50000}) {
        // Ten entries per category: 1000 entries give 100 categories.
        const GeneratedCatalog catalog = GenerateCatalog(entries / 10, 10);
        if (!site.Publish(catalog.text, ++version)) {
            std::fprintf(stderr, "cannot write the catalog\n");
            return 1;
        }
        for (const bool compressed : {false, true}) {
            const std::string& url = compressed ? site.Url() : site.PlainUrl();
            std::vector<double> ms;
            long fresh = 0, unchanged = 0;
            for (int round = 0; round < rounds; ++round) {
                const double start = Now();
                // Only the first, full fetch is timed; the conditional one below is not.
                const HttpResult first = HttpFetch(url);
                ms.push_back(Now() - start);
                if (first.status != 200 || first.body != catalog.text) {
                    std::fprintf(stderr, "the catalog did not arrive whole (status %d)\n", first.status);
                    return 1;
                }
                // The conditional fetch sends the first reply's validators; its own result is not
                // read, and the log line says whether nginx answered 304.
                HttpFetch(url, {first.etag, first.lastModified});
                logged += 2;
                const std::vector<nettest::Logged> lines = site.LogLines(logged);
                if (lines.size() < logged) {
                    std::fprintf(stderr, "nginx logged %zu requests of %zu\n", lines.size(), logged);
                    return 1;
                }
                // Only the last round's byte counts reach the table; an unchanged press that was
                // not answered 304 prints -1.
                fresh = lines[logged - 2].bytesSent;
                unchanged = lines[logged - 1].status == 304 ? lines[logged - 1].bytesSent : -1;
            }
            // The ratio is wire bytes over catalog bytes: 150,000 over 1,000,000 prints 15.0%.
            std::printf("%8d %10zu | %-5s %10ld %7.1f%% %9.1f | %7ld\n", entries, catalog.text.size(),
                        compressed ? "gzip" : "plain", fresh, 100.0 * double(fresh) / double(catalog.text.size()),
                        Median(ms), unchanged);
        }
    }
    return 0;
}
