/* The floor for a whole run: the console traffic of a run with nothing
 * computed. Reads standard input to its end in 128-byte blocks, as the
 * program's reader does, and writes the transcript named by its argument to
 * standard output in 128-byte blocks, as the program's writer does on a file. */
#include <fcntl.h>
#include <unistd.h>

static char transcript[1 << 22];

int main(int argc, char** argv) {
    char block[128];
    ssize_t n;
    int fd;
    size_t length = 0, at;
    if (argc != 2) return 2;
    while ((n = read(0, block, sizeof block)) > 0) {
    }
    fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 2;
    while ((n = read(fd, transcript + length, sizeof transcript - length)) > 0)
        length += (size_t)n;
    close(fd);
    for (at = 0; at < length; at += 128) {
        size_t chunk = length - at < 128 ? length - at : 128;
        if (write(1, transcript + at, chunk) != (ssize_t)chunk) return 1;
    }
    return 0;
}
