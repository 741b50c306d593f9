// Runs a program with its standard output on a pipe whose reading end is
// already closed, so its first write fails with EPIPE. SIGPIPE is set back to
// its default first: the program itself must choose to ignore it.
#include <unistd.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: closed_pipe_runner PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return 2;
    close(pipe_ends[0]);
    if (dup2(pipe_ends[1], STDOUT_FILENO) < 0) return 2;
    close(pipe_ends[1]);
    std::signal(SIGPIPE, SIG_DFL);
    execv(argv[1], argv + 1);
    std::perror("closed_pipe_runner: execv");
    return 127;
}
